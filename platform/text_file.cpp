// Text file number 1. A file read is taken from the system a window at a time and read field
// by field; a file written goes to a temporary file beside it, which replaces the old file
// only when it is closed after every write succeeded.
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <random>

#include "errors.h"

namespace {

constexpr char end_of_data_byte = 26;
constexpr size_t write_buffer_limit = 64 * 1024;
constexpr size_t read_window_size = 64 * 1024;
constexpr char temporary_prefix[] = "/.tarnwick-write-";

enum class FileState { closed, reading, writing };

// A file being read, taken from the system a window at a time like any buffered reader.
struct ReadFile {
  int fd = -1;
  std::string window = std::string(read_window_size, '\0');
  size_t pos = 0;            // the next byte in the window
  size_t fill = 0;           // the bytes of the window that hold data
  bool file_done = false;    // the system has given every byte of the file
  bool cut_short = false;    // a byte 26 ended the data before the file's end
  bool end_met = false;      // the reader has looked at the end of the data
};

struct WriteFile {
  int fd = -1;
  std::string target;        // the file replaced at the close: a link's final target
  std::string temporary;
  std::string buffer;
  bool failed = false;       // a write failed: the file is dropped at the close
};

// A stop may close the files from another thread than the logic thread.
std::mutex guard;
// The temporary file being written, published for abandon_writing, which takes no lock.
char published_temporary[PATH_MAX];
std::atomic<bool> temporary_published{false};
std::atomic<bool> abandoned{false};
FileState state = FileState::closed;
ReadFile reading;
WriteFile writing;

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool folder_is_missing(const std::string& path) {
  struct stat status;
  return stat(folder_of(path).c_str(), &status) != 0 || !S_ISDIR(status.st_mode);
}

// The error number of an open that the system refused with err.
int open_error(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return folder_is_missing(path) ? error_path_not_found : error_file_not_found;
    case ENOTDIR: return error_path_not_found;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return error_permission_denied;
    case ENXIO: case ENODEV: return error_device_unavailable;
    case ENAMETOOLONG: case EINVAL: case EILSEQ: return error_file_not_found;
    default: return error_path_file_access;
  }
}

// The error number of a read or write that the system refused with err.
int transfer_error(int err) {
  return err == EACCES || err == EPERM || err == EISDIR ? error_permission_denied
                                                        : error_path_file_access;
}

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

// Writes all of data; 0 or the system's error.
int write_all(int fd, const std::string& data) {
  for (size_t done = 0; done < data.size();) {
    const ssize_t written = write(fd, data.data() + done, data.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += size_t(written);
  }
  return 0;
}

// Takes the next window of the file from the system; a byte 26 in it ends the data there.
// False when the system refused the reading (its error is raised).
bool refill() {
  reading.pos = 0;
  reading.fill = 0;
  ssize_t count;
  do {
    count = read(reading.fd, reading.window.data(), reading.window.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    reading.file_done = true;
    if (count == 0) return true;
    raise_error(transfer_error(errno));
    return false;
  }
  reading.fill = size_t(count);
  const void* stop = std::memchr(reading.window.data(), end_of_data_byte, reading.fill);
  if (stop != nullptr) {
    reading.fill = size_t(static_cast<const char*>(stop) - reading.window.data());
    reading.cut_short = true;
  }
  return true;
}

// True while a byte of the readable data is left; the next one is then window[pos].
bool more() {
  if (reading.pos < reading.fill) return true;
  if (reading.file_done || reading.cut_short) return false;
  refill();
  return reading.pos < reading.fill;
}

char next_byte() { return reading.window[reading.pos]; }

// A lambda, not a function, so that the scans inline it.
constexpr auto ends_field = [](char c) { return c == ',' || c == '\r' || c == '\n'; };

// Appends the bytes up to (not including) the first byte that stop accepts, or to the end of
// the data; true when such a byte was found (it is then the next byte).
template <typename Stop>
bool take_until(std::string& field, Stop stop) {
  while (more()) {
    const char* first = reading.window.data() + reading.pos;
    const char* last = reading.window.data() + reading.fill;
    const char* found = std::find_if(first, last, stop);
    field.append(first, found);
    reading.pos = size_t(found - reading.window.data());
    if (found != last) return true;
  }
  return false;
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

// The end of the data seen right after a line end or at the open counts for end_of_file.
void look_ahead() {
  if (!more()) reading.end_met = true;
}

// Consumes what ends a field: a comma, or one line end (CR, LF, CR LF or LF CR).
void consume_field_end() {
  if (!more()) {
    reading.end_met = true;
    return;
  }
  const char first = next_byte();
  ++reading.pos;
  if (first == ',') return;
  if (more() && (next_byte() == '\r' || next_byte() == '\n') && next_byte() != first) ++reading.pos;
  look_ahead();
}

void read_field(std::string& field) {
  while (more() && (next_byte() == ' ' || next_byte() == '\t')) ++reading.pos;
  if (!more()) {
    reading.end_met = true;
    field.clear();
    raise_error(error_input_past_end_of_file);
    return;
  }
  field.clear();
  if (next_byte() == '"') {
    // A quoted field runs to the next quote; what follows it up to the field's end is dropped.
    ++reading.pos;
    if (take_until(field, [](char c) { return c == '"'; })) ++reading.pos;
    std::string dropped;
    take_until(dropped, ends_field);
  } else {
    take_until(field, ends_field);
    field.erase(field.find_last_not_of(" \t") + 1);
  }
  consume_field_end();
}

// Forgets the file being read and gives its descriptor back.
void forget_reading() {
  if (reading.fd >= 0) close(reading.fd);
  reading.fd = -1;
  reading.pos = reading.fill = 0;
  reading.file_done = reading.cut_short = reading.end_met = false;
}

void open_for_reading(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    raise_error(open_error(errno, path));
    return;
  }
  struct stat status;
  const int err = fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (err != 0) {
    close(fd);
    raise_error(transfer_error(err));
    return;
  }
  forget_reading();
  reading.fd = fd;
  // A file whose reading the system refuses fails at its open, so it is never read on.
  if (!refill()) {
    forget_reading();
    return;
  }
  state = FileState::reading;
  look_ahead();
}

void open_for_writing(const std::string& path) {
  if (path.empty()) {
    raise_error(error_file_not_found);
    return;
  }
  const std::string target = final_target(path);
  struct stat status;
  const bool exists = stat(target.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) {
    raise_error(open_error(errno, target));
    return;
  }
  if (exists && S_ISDIR(status.st_mode)) {
    raise_error(error_permission_denied);
    return;
  }
  if (exists && access(target.c_str(), W_OK) != 0) {
    raise_error(open_error(errno, target));
    return;
  }
  if (!exists && folder_is_missing(target)) {
    raise_error(error_path_not_found);
    return;
  }
  std::string temporary;
  const int fd = create_temporary(folder_of(target), temporary);
  if (fd < 0) {
    raise_error(open_error(errno, temporary));
    return;
  }
  if (!publish_temporary(temporary)) {
    close(fd);
    unlink(temporary.c_str());
    raise_error(error_path_file_access);
    return;
  }
  // The new file keeps the old one's owner, where the system allows it, and permission bits.
  if (exists) {
    fchown(fd, status.st_uid, status.st_gid);
    fchmod(fd, status.st_mode & 07777);
  }
  writing = WriteFile{fd, target, temporary, {}, false};
  state = FileState::writing;
}

// Reports the system's error err for the file being written, which its close then drops.
void fail_writing(int err) {
  writing.failed = true;
  raise_error(transfer_error(err));
}

// Hands the buffered lines to the system.
void flush_writes() {
  if (writing.failed) return;
  const int err = write_all(writing.fd, writing.buffer);
  writing.buffer.clear();
  if (err != 0) fail_writing(err);
}

// Replaces the target by the written file once it is safely on disk.
void finish_writing() {
  flush_writes();
  if (!writing.failed && fsync(writing.fd) != 0) fail_writing(errno);
  if (close(writing.fd) != 0 && !writing.failed) fail_writing(errno);
  if (!writing.failed && rename(writing.temporary.c_str(), writing.target.c_str()) != 0)
    fail_writing(errno);
  if (writing.failed) {
    unlink(writing.temporary.c_str());
  } else {
    // The rename itself reaches the disk with the folder.
    const int folder = open(folder_of(writing.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
}

// Drops a file being written: the old file stays as it was.
void drop_writing() {
  close(writing.fd);
  unlink(writing.temporary.c_str());
}

void close_current(bool keep_written) {
  if (state == FileState::writing) {
    temporary_published = false;
    if (keep_written) finish_writing();
    else drop_writing();
    writing = WriteFile{};
  }
  forget_reading();
  state = FileState::closed;
}

// 52 when no file is open, 54 when it is open the other way; true when it is open as wanted.
bool check_mode(FileState wanted) {
  if (state == wanted) return true;
  raise_error(state == FileState::closed ? error_bad_file_name_or_number : error_bad_file_mode);
  return false;
}

}  // namespace

void open_file(const std::string& path, FileMode mode) {
  std::lock_guard lock(guard);
  if (error_pending()) return;
  close_current(true);
  if (error_pending()) return;
  if (mode == FileMode::input) open_for_reading(path);
  else open_for_writing(path);
}

bool file_is_open() {
  std::lock_guard lock(guard);
  return state != FileState::closed;
}

void close_file() {
  std::lock_guard lock(guard);
  if (error_pending()) return;
  close_current(true);
}

void print_to_file(const std::string& text) {
  std::lock_guard lock(guard);
  if (error_pending() || !check_mode(FileState::writing) || writing.failed) return;
  writing.buffer += text;
  writing.buffer += "\r\n";
  if (writing.buffer.size() >= write_buffer_limit) flush_writes();
}

void input_string_from_file(std::string& field) {
  std::lock_guard lock(guard);
  if (error_pending() || !check_mode(FileState::reading)) return;
  read_field(field);
}

int end_of_file() {
  std::lock_guard lock(guard);
  if (error_pending() || !check_mode(FileState::reading)) return 0;
  const bool at_end = !more() && (reading.end_met || !reading.cut_short);
  return at_end ? -1 : 0;
}

int file_exists(const std::string& path) {
  if (error_pending()) return 0;
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) ? -1 : 0;
}

std::string current_folder() {
  if (error_pending()) return "";
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

void close_all_files() {
  std::lock_guard lock(guard);
  close_current(false);
}

void abandon_writing() {
  abandoned = true;
  if (temporary_published) unlink(published_temporary);
}
