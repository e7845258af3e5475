// The system's folder streams and file status, as the folder listing walks them.
#include "folder_stream.h"

#include <dirent.h>
#include <sys/stat.h>

// Wraps the DIR handle so the header can leave the type opaque; close_dir_stream is what frees it.
struct FolderStream {
  DIR* dir;
};

FolderStream* open_dir_stream(const std::string& path) {
  if (path.empty()) return nullptr;
  DIR* dir = opendir(path.c_str());
  return dir == nullptr ? nullptr : new FolderStream{dir};
}

bool read_dir_entry(FolderStream* stream, std::string& name) {
  const dirent* entry = readdir(stream->dir);
  if (entry == nullptr) return false;
  // d_name is copied at once, as the next readdir may overwrite the entry.
  name = entry->d_name;
  return true;
}

void close_dir_stream(FolderStream* stream) {
  closedir(stream->dir);
  delete stream;
}

bool stat_path(const std::string& path, bool& is_directory) {
  struct stat status;
  // stat follows links, so a link to a folder counts as a folder.
  if (stat(path.c_str(), &status) != 0) return false;
  is_directory = S_ISDIR(status.st_mode);
  return true;
}
