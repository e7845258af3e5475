// Writing a text file. A save replaces the file where the replacement keeps everything the old
// file had: its one name, its owner, group, permission bits and extended attributes, in a
// folder that lets the program create a file and rename it over the old one. Anywhere else,
// and where the folder has no room for a replacement or cannot lock one, the file is written
// in place, which keeps all of that. The choice is made at the open, before any line is written.
#include "file_writing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "errors.h"
#include "file_attributes.h"
#include "file_errors.h"
#include "file_names.h"
#include "regular_file.h"
#include "temporary_files.h"

namespace {

constexpr size_t write_piece_size = 64 * 1024;
constexpr mode_t permission_bits = 07777;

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

// Writes all of data, a piece at a time; 0 or the system's error. Once writing was abandoned
// nothing more is written.
int write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    if (abandoned) return ECANCELED;
    const ssize_t written =
        write(fd, data.data() + done, std::min(data.size() - done, write_piece_size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(written);
  }
  return 0;
}

// True when a file renamed over the file of this status could keep its names and place: the
// file has one name, and its folder lets the program create a file there and rename it over
// this one. Whether the new file can take over the rest, it tells once made (take_over).
bool replacement_may_keep(const struct stat& status, const std::string& folder) {
  if (status.st_nlink != 1) return false;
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

// Gives the replacement the old file's owner and group, its extended attributes, then its
// permission bits (a change of owner clears set-ID bits and file capabilities, and an ACL sets
// permission bits of its own); true when the replacement then has all of them. The system may
// refuse any of them, or drop a set-group-ID bit without a word.
bool take_over(int old, const struct stat& status, int replacement) {
  struct stat now;
  return fchown(replacement, status.st_uid, status.st_gid) == 0 && copy_attributes(old, replacement) &&
         fchmod(replacement, status.st_mode & permission_bits) == 0 && fstat(replacement, &now) == 0 &&
         now.st_uid == status.st_uid && now.st_gid == status.st_gid &&
         (now.st_mode & permission_bits) == (status.st_mode & permission_bits);
}

// Refuses the open with the error number given, giving back a descriptor already open.
bool refuse_open(int fd, int error) {
  if (fd >= 0) close(fd);
  raise_error(error);
  return false;
}

// Removes what is left of a replacement that did not take the old file's place: its name,
// when it has one.
void remove_replacement_name(const std::string& name) {
  if (!name.empty()) unlink(name.c_str());
  withdraw_temporary();
}

// Closes a replacement and removes it.
void discard_replacement(int fd, const std::string& name) {
  close(fd);
  remove_replacement_name(name);
}

// Starts writing the open target of this status in place; nothing is written to it before
// the close.
void write_in_place(int fd, const struct stat& status, const std::string& target, FileWrite& file) {
  file = FileWrite{fd, target, true, {}, status.st_mode & permission_bits, capabilities_of(fd), {}, false};
}

// Starts writing a replacement of the target. existing is the open target with its status
// (-1 and none for a new file); it is written in place after all when the folder has no room
// for the replacement or cannot lock it, or the replacement cannot take over all the old file
// has.
bool write_replacement(int existing, const struct stat* status, const std::string& target,
                       FileWrite& file) {
  const std::string folder = folder_of(target);
  // What killed saves left goes before another temporary joins it.
  sweep_temporaries(folder);
  std::string name;
  const int fd = create_temporary(folder, name);
  if (fd < 0) {
    // No room for a temporary, or no lock to keep it from another save's sweep.
    const bool no_replacement = errno == ENOSPC || errno == EDQUOT || errno == ENOLCK;
    if (existing < 0 || !no_replacement) return refuse_open(existing, open_error(errno, target));
    write_in_place(existing, *status, target, file);
    return true;
  }
  std::optional<std::string> capabilities;
  if (existing >= 0) {
    if (!take_over(existing, *status, fd)) {
      discard_replacement(fd, name);
      write_in_place(existing, *status, target, file);
      return true;
    }
    capabilities = capabilities_of(existing);
    close(existing);
  }
  // Looked at once the replacement is made. A named one is published from its creation on:
  // a forced end from then on removes it, and one before this point is seen here. An unnamed
  // one has no name to remove: a forced end after this point stops its writes and its rename.
  if (abandoned) {
    discard_replacement(fd, name);
    return refuse_open(-1, error_path_file_access);
  }
  const mode_t mode = status != nullptr ? status->st_mode & permission_bits : 0;
  file = FileWrite{fd, target, false, name, mode, capabilities, {}, false};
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

// 0 when a text of this length fits in the open file: within the file-size limit, and with
// the disk space for all of it reserved where the file system can reserve space (the file's
// length and content stay as they are); otherwise the system's error.
int reserve_length(int fd, size_t length) {
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && length > limit.rlim_cur)
    return EFBIG;
  if (length == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(length)) == 0) return 0;
  return errno == EOPNOTSUPP ? 0 : errno;
}

// Writes the whole text over the file in place, from its start, once it is known to fit, and
// cuts the file to the new length.
void overwrite_in_place(FileWrite& file) {
  const size_t length = file.buffer.size();
  if (const int err = reserve_length(file.fd, length)) return fail_writing(file, err);
  if (const int err = write_all(file.fd, file.buffer)) return fail_writing(file, err);
  if (ftruncate(file.fd, off_t(length)) != 0) fail_writing(file, errno);
}

// Writing a file clears its capabilities, and its set-user-ID and set-group-ID bits where
// the program may not keep them: the file gets back what the old file had, or the save fails.
// (The system drops a set-group-ID bit of a group the program is not in without a word, as at
// any change of the bits.)
void restore_what_writing_cleared(FileWrite& file) {
  if (file.failed) return;
  if ((file.mode & (S_ISUID | S_ISGID)) != 0) {
    struct stat now;
    if (fstat(file.fd, &now) != 0) return fail_writing(file, errno);
    if ((now.st_mode & permission_bits) != file.mode && fchmod(file.fd, file.mode) != 0)
      return fail_writing(file, errno);
  }
  if (file.capabilities && !restore_capabilities(file.fd, *file.capabilities)) fail_writing(file, errno);
}

// Brings a rename in the folder to the disk.
void sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Renames the complete replacement over the old file, giving an unnamed one its name first;
// it stays open, and so locked, until then. Its name is then the old file's.
void replace_old_file(FileWrite& file) {
  const std::string folder = folder_of(file.target);
  if (file.temporary.empty() && !name_temporary(file.fd, folder, file.temporary))
    return fail_writing(file, errno);
  if (abandoned) return fail_writing(file, ECANCELED);
  if (rename(file.temporary.c_str(), file.target.c_str()) != 0) return fail_writing(file, errno);
  file.temporary.clear();
  sync_folder(folder);
}

}  // namespace

bool start_writing(const std::string& path, FileWrite& file) {
  ignore_file_size_signal();
  if (!names_a_file(path)) return refuse_open(-1, error_file_not_found);
  const std::string target = final_target(path);
  const std::string folder = folder_of(target);
  struct stat status;
  const int existing = open_regular_file(target, O_WRONLY, &status);
  if (existing < 0) {
    // Only a missing file in a folder that is there is created anew.
    const int err = errno;
    if (err != ENOENT || folder_is_missing(target)) return refuse_open(-1, open_error(err, target));
    return write_replacement(-1, nullptr, target, file);
  }
  if (replacement_may_keep(status, folder)) return write_replacement(existing, &status, target, file);
  write_in_place(existing, status, target, file);
  return true;
}

void write_line(FileWrite& file, const std::string& text) {
  if (file.failed) return;
  file.buffer += text;
  file.buffer += "\r\n";
  if (!file.in_place && file.buffer.size() >= write_piece_size) flush_writes(file);
}

// A named replacement stays published until it has taken the old file's place or is gone, so
// a forced end while the disk is slow to take it still removes it.
void finish_writing(FileWrite& file) {
  if (file.in_place) overwrite_in_place(file);
  else flush_writes(file);
  restore_what_writing_cleared(file);
  if (!file.failed && fsync(file.fd) != 0) fail_writing(file, errno);
  if (!file.in_place && !file.failed) replace_old_file(file);
  if (close(file.fd) != 0 && !file.failed) fail_writing(file, errno);
  if (!file.in_place) remove_replacement_name(file.temporary);
}

void drop_writing(FileWrite& file) {
  if (file.in_place) close(file.fd);
  else discard_replacement(file.fd, file.temporary);
}

void abandon_writing() {
  abandoned = true;
  remove_published_temporary();
}
