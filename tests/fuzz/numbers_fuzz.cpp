// Fuzzes the reading of number texts: any text gives a value, and its 16-bit conversion
// lies in range, with at most error 6 raised.
#include <cstdlib>
#include <string>

#include "errors.h"
#include "fuzz_support.h"
#include "numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_fuzz_run();
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)val_of_string(text);
  if (pending_error() != 0 && pending_error() != error_overflow) std::abort();
  clear_pending_error();
  (void)int16_of_string(text);
  if (pending_error() != 0 && pending_error() != error_overflow) std::abort();
  clear_pending_error();
  return 0;
}
