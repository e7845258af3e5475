// Writing a text file as file_writing.h tells: the choice of the way at the open, the writes,
// and the close of each way.
#include "file_writing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "errors.h"
#include "file_attributes.h"
#include "file_errors.h"
#include "file_names.h"
#include "regular_file.h"
#include "temporary_files.h"

namespace {

constexpr size_t write_piece_size = 64 * 1024;
constexpr mode_t permission_bits = 07777;
// What a replacement keeps of its final bits while it is written: its owner's, and the set-ID
// and sticky bits, which the system keeps or drops just as it does the final bits.
constexpr mode_t owner_only_bits = S_ISUID | S_ISGID | S_ISVTX | S_IRWXU;

std::atomic<bool> abandoned{false};

// A file-size limit then makes a write fail as on a full disk instead of ending the process.
void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

// The last name of the chain of links at path (which need not lead to a file yet), read link by
// link: the system's open has followed them under its own rules, so only the names are read.
std::string last_name(std::string path) {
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

// Opens the folder to hold it for the save's steps in it: for reading where the program may
// read it, else (a folder that may be written and searched but not read) as a place alone,
// through which a file can be made, named and removed there but the folder not read or brought
// to disk. Its descriptor, or -1 with errno set.
int hold_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// True when the system gives the open file (or folder) fd one of these attributes.
bool has_attribute(int fd, uint64_t attributes) {
  struct statx status;
  return statx(fd, "", AT_EMPTY_PATH, 0, &status) == 0 &&
         (status.stx_attributes & status.stx_attributes_mask & attributes) != 0;
}

// True when no name in the open folder can be removed or renamed over: it is append-only or
// immutable.
bool folder_keeps_its_names(int folder) {
  return has_attribute(folder, STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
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

// True when a file renamed over the open file fd of this status could keep its names and place:
// the file has one name and is not a mount of its own, which no rename can replace, and its
// open folder lets the program create a file there and rename it over this one. Whether the new
// file can take over the rest, it tells once made (take_over).
bool replacement_may_keep(int fd, const struct stat& status, int folder) {
  if (status.st_nlink != 1 || has_attribute(fd, STATX_ATTR_MOUNT_ROOT)) return false;
  struct stat folder_status;
  if (fstat(folder, &folder_status) != 0 || faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0 ||
      folder_keeps_its_names(folder))
    return false;
  // In a sticky folder only the superuser and the owners of the file or of the folder may
  // rename over the file.
  const uid_t user = geteuid();
  return (folder_status.st_mode & S_ISVTX) == 0 || user == 0 || user == status.st_uid ||
         user == folder_status.st_uid;
}

// Gives the replacement the old file's owner and group, its extended attributes, then its
// permission bits narrowed to its owner's until it is complete (a change of owner clears
// set-ID bits and file capabilities, and an ACL sets permission bits of its own, so it is set
// narrowed too); true when the replacement then has all of them. The system may refuse any of
// them, or drop a set-group-ID bit without a word; the group's and everybody else's bits, which
// the close adds, it never refuses.
bool take_over(int old, const struct stat& status, int replacement) {
  const mode_t narrowed = status.st_mode & owner_only_bits;
  struct stat now;
  return fchown(replacement, status.st_uid, status.st_gid) == 0 &&
         copy_attributes(old, replacement, narrowed) && fchmod(replacement, narrowed) == 0 &&
         fstat(replacement, &now) == 0 && now.st_uid == status.st_uid && now.st_gid == status.st_gid &&
         (now.st_mode & permission_bits) == narrowed;
}

// Closes the descriptor when it is open.
void close_open(int fd) {
  if (fd >= 0) close(fd);
}

// Refuses the open with the error number given, giving back the file and its folder where
// they are already open.
bool refuse_open(int fd, int folder, int error) {
  close_open(fd);
  close_open(folder);
  raise_error(error);
  return false;
}

// Starts writing the open target of this status in place, in its open folder; nothing is
// written to it before the close.
void write_in_place(int fd, const struct stat& status, int folder, FileWrite& file) {
  file = FileWrite{.fd = fd,
                   .folder = folder,
                   .way = WriteWay::in_place,
                   .mode = status.st_mode & permission_bits,
                   .capabilities = capabilities_of(fd)};
}

// Starts writing a replacement of the target in its open folder. existing is the open target
// with its status (-1 and none for a new file); it is written in place after all when the
// system refuses the replacement for want of room (no free inode) or the folder cannot lock
// it, or the replacement cannot take over all the old file has.
bool write_replacement(int existing, const struct stat* status, int folder, const std::string& target,
                       FileWrite& file) {
  // What killed saves left goes before another temporary joins it.
  sweep_temporaries(folder);
  std::string name;
  const int fd = create_temporary(folder, name);
  if (fd < 0) {
    // No room for a temporary, or no lock to keep it from another save's sweep.
    const bool no_replacement = errno == ENOSPC || errno == EDQUOT || errno == ENOLCK;
    if (existing < 0 || !no_replacement) return refuse_open(existing, folder, open_error(errno, target));
    write_in_place(existing, *status, folder, file);
    return true;
  }
  if (existing >= 0 && !take_over(existing, *status, fd)) {
    remove_temporary(fd, folder, name);
    write_in_place(existing, *status, folder, file);
    return true;
  }
  file = FileWrite{
      .fd = fd,
      .folder = folder,
      .name = name_in_folder(target),
      .way = WriteWay::replacement,
      .temporary = name,
      .mode = existing < 0 ? new_file_bits(folder_of(target)) : status->st_mode & permission_bits};
  if (existing >= 0) {
    file.capabilities = capabilities_of(existing);
    close(existing);
  }
  return true;
}

// Starts writing a new file at the target, in a folder that is there.
bool write_new_file(const std::string& target, FileWrite& file) {
  const int folder = hold_folder(folder_of(target));
  if (folder < 0) return refuse_open(-1, -1, open_error(errno, target));
  if (!folder_keeps_its_names(folder)) return write_replacement(-1, nullptr, folder, target, file);
  const int fd = create_unnamed_temporary(folder);
  // A temporary named from the start could never be removed there again.
  if (fd < 0) return refuse_open(-1, folder, open_error(errno == EOPNOTSUPP ? EPERM : errno, target));
  file = FileWrite{.fd = fd,
                   .folder = folder,
                   .name = name_in_folder(target),
                   .way = WriteWay::new_name,
                   .mode = new_file_bits(folder_of(target))};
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

// Has the system allocate the first length bytes of the open file in this way (fallocate's
// mode); 0 where it did or the file system cannot do it, otherwise the system's error.
int allocate(int fd, int mode, off_t length) {
  if (length == 0 || fallocate(fd, mode, 0, length) == 0) return 0;
  return errno == EOPNOTSUPP ? 0 : errno;
}

// 0 when a text of this length fits in the open file: within the file-size limit, and with
// the disk space for all of it reserved where the file system can reserve space (the file's
// length and content stay as they are); otherwise the system's error. Writing over data the
// file shares with a copy of it (on XFS) needs room of its own, which reserving does not
// give, so the part written over is made the file's own first.
int reserve_length(int fd, size_t length) {
  rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && length > limit.rlim_cur)
    return EFBIG;
  struct stat status;
  if (fstat(fd, &status) != 0) return errno;
  if (const int err = allocate(fd, FALLOC_FL_UNSHARE_RANGE, std::min(off_t(length), status.st_size)))
    return err;
  return allocate(fd, FALLOC_FL_KEEP_SIZE, off_t(length));
}

// Writes the whole text over the file in place, from its start, once it is known to fit, and
// cuts the file to the new length.
void overwrite_in_place(FileWrite& file) {
  const size_t length = file.buffer.size();
  if (const int err = reserve_length(file.fd, length)) return fail_writing(file, err);
  if (const int err = write_all(file.fd, file.buffer)) return fail_writing(file, err);
  if (ftruncate(file.fd, off_t(length)) != 0) fail_writing(file, errno);
}

// Gives the file its final permission bits and its capabilities, or fails the save where the
// system refuses them. Writing a file clears its capabilities, and its set-user-ID and
// set-group-ID bits where the program may not keep them, and a replacement had its owner's
// bits alone while it was written. (The system drops a set-group-ID bit of a group the program
// is not in without a word, as at any change of the bits.)
void give_final_bits(FileWrite& file) {
  if (file.failed) return;
  if (file.way != WriteWay::in_place || (file.mode & (S_ISUID | S_ISGID)) != 0) {
    struct stat now;
    if (fstat(file.fd, &now) != 0) return fail_writing(file, errno);
    if ((now.st_mode & permission_bits) != file.mode && fchmod(file.fd, file.mode) != 0)
      return fail_writing(file, errno);
  }
  if (file.capabilities && !restore_capabilities(file.fd, *file.capabilities)) fail_writing(file, errno);
}

// Brings the change of the folder's names to the disk: where the folder cannot be brought there
// (one held as a place alone), the whole file system of the file is.
void sync_folder(FileWrite& file) {
  if (fsync(file.folder) != 0 && syncfs(file.fd) != 0) fail_writing(file, errno);
}

// Gives the complete file its name in its folder: a replacement, given a temporary's name first
// where it is unnamed, is renamed over the old file, and a new file's unnamed temporary is
// linked to its name. It stays open, and so locked, until then.
void name_complete_file(FileWrite& file) {
  const bool replacing = file.way == WriteWay::replacement;
  if (replacing && file.temporary.empty() && !name_temporary(file.fd, file.folder, file.temporary))
    return fail_writing(file, errno);
  if (abandoned) return fail_writing(file, ECANCELED);
  if (replacing ? !rename_temporary(file.fd, file.folder, file.temporary, file.name)
                : !link_temporary(file.fd, file.folder, file.name))
    return fail_writing(file, errno);
  file.temporary.clear();
  sync_folder(file);
}

}  // namespace

bool start_writing(const std::string& path, FileWrite& file) {
  ignore_file_size_signal();
  if (!names_a_file(path)) return refuse_open(-1, -1, error_file_not_found);
  struct stat status;
  const int existing = open_regular_file(path, O_WRONLY, &status);
  if (existing < 0) {
    // Only a missing file in a folder that is there is created anew.
    const int err = errno;
    const std::string target = last_name(path);
    if (err != ENOENT || folder_is_missing(target)) return refuse_open(-1, -1, open_error(err, target));
    return write_new_file(target, file);
  }
  const std::string target = last_name(path);
  const int folder = hold_folder(folder_of(target));
  if (name_leads_to(folder, name_in_folder(target).c_str(), existing) &&
      replacement_may_keep(existing, status, folder))
    return write_replacement(existing, &status, folder, target, file);
  write_in_place(existing, status, folder, file);
  return true;
}

void write_line(FileWrite& file, const std::string& text) {
  if (file.failed) return;
  file.buffer += text;
  file.buffer += "\r\n";
  if (file.way != WriteWay::in_place && file.buffer.size() >= write_piece_size) flush_writes(file);
}

void finish_writing(FileWrite& file) {
  const bool in_place = file.way == WriteWay::in_place;
  if (in_place)
    overwrite_in_place(file);
  else
    flush_writes(file);
  give_final_bits(file);
  if (!file.failed && fsync(file.fd) != 0) fail_writing(file, errno);
  if (!in_place && !file.failed) name_complete_file(file);
  if (!in_place && file.failed)
    remove_temporary(file.fd, file.folder, file.temporary);
  else if (close(file.fd) != 0 && !file.failed)
    fail_writing(file, errno);
  close_open(file.folder);
}

void drop_writing_at_stop(FileWrite& file) {
  if (file.way == WriteWay::in_place)
    close(file.fd);
  else
    remove_temporary(file.fd, file.folder, file.temporary);
  close_open(file.folder);
}

void drop_writing_at_forced_end() {
  abandoned = true;
  remove_temporary_at_forced_end();
}
