// Fuzzes the field reader and the end-of-file test over arbitrary file contents: every read
// before the end must consume something, so the reading ends after at most one read per byte.
#include <cstdlib>

#include "errors.h"
#include "fuzz_support.h"
#include "text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_fuzz_folder();
  start_fuzz_run();
  write_bytes("fields.txt", data, size);
  open_file("fields.txt", FileMode::input);
  std::string field;
  std::size_t reads = 0;
  while (end_of_file() == 0) {
    input_string_from_file(field);
    clear_pending_error();
    if (++reads > size + 1) std::abort();  // a read that consumed nothing: the reader hangs
  }
  input_string_from_file(field);  // past the end: error 62 and the empty text
  if (!field.empty() || pending_error() != error_input_past_end_of_file) std::abort();
  clear_pending_error();
  close_file();
  return 0;
}
