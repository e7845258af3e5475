// Writing a text file. A save replaces the file by a temporary file written beside it where
// that keeps everything the old file had: its one name, its owner, group and permission bits,
// no extended attributes, in a folder that lets the program create a file and rename it over
// the old one. Anywhere else the file is written in place, which keeps all of that. The choice
// is made at the open, before any line is written.
#include "file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <random>

#include "errors.h"
#include "file_errors.h"
#include "file_names.h"
#include "regular_file.h"

namespace {

constexpr size_t write_buffer_limit = 64 * 1024;
constexpr char temporary_prefix[] = "/.tarnwick-write-";

// The replacement being written, published for abandon_writing, which takes no lock.
char published_temporary[PATH_MAX];
std::atomic<bool> temporary_published{false};
std::atomic<bool> abandoned{false};

// A file-size limit then makes a write fail as on a full disk instead of ending the process.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

// Follows a chain of symbolic links to the file it ends in (which need not exist yet).
std::string final_target(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string link(4096, '\0');
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) break;
    link.resize(size_t(length));
    path = link.front() == '/' ? link : folder_of(path) + "/" + link;
  }
  return path;
}

// Writes all of data; 0 or the system's error. Once writing was abandoned nothing more is
// written.
int write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    if (abandoned) return ECANCELED;
    const ssize_t written = write(fd, data.data() + done, data.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(written);
  }
  return 0;
}

// Makes the temporary file known to abandon_writing; false once writing was abandoned, which
// is looked at after publishing so that either side sees the other.
bool publish_temporary(const std::string& name) {
  if (name.size() < sizeof published_temporary) {
    name.copy(published_temporary, name.size());
    published_temporary[name.size()] = '\0';
    temporary_published = true;
  }
  return !abandoned;
}

// Creates a new temporary file in the folder; its name never holds ".zelk", so the bundle
// list never shows it. The new file takes the permission bits the system gives new files.
int create_temporary(const std::string& folder, std::string& name) {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + temporary_prefix;
    for (int i = 0; i < 6; ++i) name += letters[pick(random)];
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// True when a file renamed over the open file can keep everything it had: the file has one
// name and no extended attributes, and its folder lets the program create a file there and
// rename it over this one. Whether the new file may take the old one's owner and group, the
// system tells when it is asked (take_over_ownership).
bool replacement_keeps(int fd, const struct stat& status, const std::string& folder) {
  if (status.st_nlink != 1) return false;
  const ssize_t attributes = flistxattr(fd, nullptr, 0);
  if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return false;
  struct stat folder_status;
  if (stat(folder.c_str(), &folder_status) != 0 ||
      faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  // In a sticky folder only the superuser and the owners of the file or of the folder may
  // rename over the file.
  const uid_t user = geteuid();
  return (folder_status.st_mode & S_ISVTX) == 0 || user == 0 || user == status.st_uid ||
         user == folder_status.st_uid;
}

// Gives the new file the old one's owner, group and permission bits; false where the system
// refuses any of them.
bool take_over_ownership(int fd, const struct stat& old) {
  return fchown(fd, old.st_uid, old.st_gid) == 0 && fchmod(fd, old.st_mode & 07777) == 0;
}

// Refuses the open with the error number given, giving back a descriptor already open.
bool refuse_open(int fd, int error) {
  if (fd >= 0) close(fd);
  raise_error(error);
  return false;
}

// Starts writing the open target in place: it is emptied now.
bool write_in_place(int fd, const std::string& target, FileWrite& file) {
  if (abandoned) return refuse_open(fd, error_path_file_access);
  if (ftruncate(fd, 0) != 0) return refuse_open(fd, open_error(errno, target));
  file = FileWrite{fd, target, {}, {}, false};
  return true;
}

// Starts writing a replacement of the target. existing is the open target with its status
// (-1 and none for a new file); it is written in place after all when the new file cannot
// take over its owner, group and permission bits.
bool write_replacement(int existing, const struct stat* status, const std::string& target, FileWrite& file) {
  std::string temporary;
  const int fd = create_temporary(folder_of(target), temporary);
  if (fd < 0) return refuse_open(existing, open_error(errno, temporary));
  if (existing >= 0) {
    if (!take_over_ownership(fd, *status)) {
      close(fd);
      unlink(temporary.c_str());
      return write_in_place(existing, target, file);
    }
    close(existing);
  }
  if (!publish_temporary(temporary)) {
    close(fd);
    unlink(temporary.c_str());
    return refuse_open(-1, error_path_file_access);
  }
  file = FileWrite{fd, target, temporary, {}, false};
  return true;
}

// Reports the system's error err for the file being written, which writes nothing more.
void fail_writing(FileWrite& file, int err) {
  file.failed = true;
  raise_error(transfer_error(err));
}

// Hands the buffered lines to the system.
void flush_writes(FileWrite& file) {
  if (file.failed) return;
  const int err = write_all(file.fd, file.buffer);
  file.buffer.clear();
  if (err != 0) fail_writing(file, err);
}

// Brings a rename in the folder to the disk.
void sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

bool start_writing(const std::string& path, FileWrite& file) {
  ignore_file_size_signal();
  if (!names_a_file(path)) return refuse_open(-1, error_file_not_found);
  const std::string target = final_target(path);
  struct stat status;
  const int existing = open_regular_file(target, O_WRONLY, &status);
  if (existing < 0) {
    // Only a missing file in a folder that is there is created anew.
    const int err = errno;
    if (err != ENOENT || folder_is_missing(target)) return refuse_open(-1, open_error(err, target));
    return write_replacement(-1, nullptr, target, file);
  }
  if (!replacement_keeps(existing, status, folder_of(target))) return write_in_place(existing, target, file);
  return write_replacement(existing, &status, target, file);
}

void write_line(FileWrite& file, const std::string& text) {
  if (file.failed) return;
  file.buffer += text;
  file.buffer += "\r\n";
  if (file.buffer.size() >= write_buffer_limit) flush_writes(file);
}

// The replacement stays published until it has taken the old file's place or is gone, so a
// forced end while the disk is slow to take it still removes it.
void finish_writing(FileWrite& file) {
  flush_writes(file);
  if (!file.failed && fsync(file.fd) != 0) fail_writing(file, errno);
  if (close(file.fd) != 0 && !file.failed) fail_writing(file, errno);
  if (file.temporary.empty()) return;
  if (!file.failed && rename(file.temporary.c_str(), file.target.c_str()) != 0) fail_writing(file, errno);
  if (file.failed) unlink(file.temporary.c_str());
  temporary_published = false;
  if (!file.failed) sync_folder(folder_of(file.target));
}

void drop_writing(FileWrite& file) {
  close(file.fd);
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  temporary_published = false;
}

void abandon_writing() {
  abandoned = true;
  if (temporary_published) unlink(published_temporary);
}
