// Text file number 1: its state, and reading. A file read is taken from the system a window
// at a time and read field by field; writing is file_writing's. An open that was refused has
// been reported once: until the next open or close the file then reads as empty and takes
// writes without a word. Only the logic thread opens, reads, writes and closes it (a forced
// end from another thread drops a file being written without touching this state), so no lock
// guards it.
#include "text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "blanks.h"
#include "errors.h"
#include "file_errors.h"
#include "file_names.h"
#include "file_writing.h"
#include "regular_file.h"

namespace {

constexpr char end_of_data_byte = 26;
constexpr size_t read_window_size = 64 * 1024;

enum class FileState { closed, refused, reading, writing };

// A file being read, taken from the system a window at a time like any buffered reader.
struct ReadFile {
  int fd = -1;
  std::string window = std::string(read_window_size, '\0');
  size_t pos = 0;          // the next byte in the window
  size_t fill = 0;         // the bytes of the window that hold data
  bool file_done = false;  // the system has given every byte of the file
  bool cut_short = false;  // a byte 26 ended the data before the file's end
  bool end_met = false;    // the reader has looked at the end of the data
};

FileState state = FileState::closed;
ReadFile reading;
FileWrite writing;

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

// Takes the next window once the one read is used up; false at the end of the readable data.
bool refill_if_left() {
  if (reading.file_done || reading.cut_short) return false;
  refill();
  return reading.pos < reading.fill;
}

// True while a byte of the readable data is left; the next one is then window[pos].
bool more() { return reading.pos < reading.fill || refill_if_left(); }

char next_byte() { return reading.window[reading.pos]; }

bool ends_field(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The place, in memory order, of the first byte of all ones in a word whose eight bytes are
// each all ones or all zeros, at least one of them all ones.
int first_marked_byte(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(word) / 8;
  else
    return std::countl_zero(word) / 8;
}

// The first byte of [first, last) that ends an unquoted field, or last. The bytes are looked
// at sixteen at a time while so many are left: most of the bytes of a line lie in its long
// last field.
const char* find_field_end(const char* first, const char* last) {
  using Block = char __attribute__((vector_size(16)));
  for (; last - first >= 16; first += 16) {
    Block block;
    std::memcpy(&block, first, sizeof block);
    const Block ends = (block == ',') | (block == '\r') | (block == '\n');
    uint64_t halves[2];
    std::memcpy(halves, &ends, sizeof halves);
    if (halves[0] != 0) return first + first_marked_byte(halves[0]);
    if (halves[1] != 0) return first + 8 + first_marked_byte(halves[1]);
  }
  return std::find_if(first, last, ends_field);
}

// The first double quote of [first, last), or last.
const char* find_quote(const char* first, const char* last) {
  const void* found = std::memchr(first, '"', size_t(last - first));
  return found != nullptr ? static_cast<const char*>(found) : last;
}

// Appends the bytes up to (not including) the first byte that find finds in a window, or to
// the end of the data; true when such a byte was found (it is then the next byte).
template <const char* (*find)(const char*, const char*)>
bool take_until(std::string& field) {
  while (more()) {
    const char* first = reading.window.data() + reading.pos;
    const char* last = reading.window.data() + reading.fill;
    const char* found = find(first, last);
    field.append(first, size_t(found - first));
    reading.pos = size_t(found - reading.window.data());
    if (found != last) return true;
  }
  return false;
}

// Cuts the blanks and tabs at the end of an unquoted field.
void cut_trailing_blanks(std::string& field) {
  size_t end = field.size();
  while (end > 0 && is_blank(field[end - 1])) --end;
  if (end < field.size()) field.resize(end);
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
  while (more() && is_blank(next_byte())) ++reading.pos;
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
    if (take_until<find_quote>(field)) ++reading.pos;
    std::string dropped;
    take_until<find_field_end>(dropped);
  } else {
    take_until<find_field_end>(field);
    cut_trailing_blanks(field);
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

// False after raising the open's error.
bool open_for_reading(const std::string& path) {
  const int fd = open_regular_file(path, O_RDONLY);
  if (fd < 0) {
    raise_error(open_error(errno, path));
    return false;
  }
  forget_reading();
  reading.fd = fd;
  // A file whose reading the system refuses fails at its open, so it is never read on.
  if (!refill()) {
    forget_reading();
    return false;
  }
  look_ahead();
  return true;
}

void close_current(bool keep_written) {
  if (state == FileState::writing) {
    if (keep_written)
      finish_writing(writing);
    else
      drop_writing_at_stop(writing);
    writing = FileWrite{};
  }
  forget_reading();
  state = FileState::closed;
}

// True when the file is open as wanted. Otherwise a refused file raises nothing, as its open
// was reported; no file open raises 52, and one open the other way 54.
bool check_mode(FileState wanted) {
  if (state == wanted) return true;
  if (state == FileState::closed)
    raise_error(error_bad_file_name_or_number);
  else if (state != FileState::refused)
    raise_error(error_bad_file_mode);
  return false;
}

}  // namespace

void open_file(const std::string& path, FileMode mode) {
  if (error_pending()) return;
  close_current(true);
  // Until it is open the file counts as refused: the failure of this open, or of the close
  // before it, has been reported for all that follows.
  state = FileState::refused;
  if (error_pending()) return;
  if (mode == FileMode::input) {
    if (open_for_reading(path)) state = FileState::reading;
  } else if (start_writing(path, writing)) {
    state = FileState::writing;
  }
}

bool file_is_open() { return state == FileState::reading || state == FileState::writing; }

void close_file() {
  if (error_pending()) return;
  close_current(true);
}

void print_to_file(const std::string& text) {
  if (error_pending() || !check_mode(FileState::writing)) return;
  write_line(writing, text);
}

void input_string_from_file(std::string& field) {
  if (error_pending()) return;
  if (check_mode(FileState::reading))
    read_field(field);
  else if (state == FileState::refused)
    field.clear();
}

int end_of_file() {
  if (error_pending()) return 0;
  if (!check_mode(FileState::reading)) return state == FileState::refused ? -1 : 0;
  const bool at_end = !more() && (reading.end_met || !reading.cut_short);
  return at_end ? -1 : 0;
}

int file_exists(const std::string& path) {
  if (error_pending()) return 0;
  struct stat status;
  return names_a_file(path) && stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) ? -1 : 0;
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

void close_all_files() { close_current(false); }
