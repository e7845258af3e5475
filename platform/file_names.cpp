// The path questions of the file layer, asked before a file is opened, and whether a name still
// leads to a file once open.
#include "file_names.h"

#include <fcntl.h>
#include <sys/stat.h>

bool names_a_file(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_in_folder(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool folder_is_missing(const std::string& path) {
  struct stat status;
  return stat(folder_of(path).c_str(), &status) != 0 || !S_ISDIR(status.st_mode);
}

bool name_leads_to(int at, const char* name, int fd) {
  struct stat named, opened;
  return fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         S_ISREG(opened.st_mode) && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}
