// Fuzz target support.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_host.h"

namespace {

// mkdtemp rewrites the trailing XXXXXX in place, so the name must be a writable array; afterwards
// it holds the real folder that remove_fuzz_folder deletes at exit.
char fuzz_folder[] = "/tmp/tarnwick-fuzz-XXXXXX";

// The folder goes when the run ends (a crash leaves it beside its input).
void remove_fuzz_folder() {
  // The error_code overload keeps a failed removal at exit from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(fuzz_folder, ignored);
}

}  // namespace

void enter_fuzz_folder() {
  // The fuzzer calls this once per input, so the folder is made and entered only once per process.
  static bool entered = false;
  if (entered) return;
  entered = true;
  if (mkdtemp(fuzz_folder) == nullptr || chdir(fuzz_folder) != 0) std::abort();
  std::atexit(remove_fuzz_folder);
  std::filesystem::create_directory("tiles");
}

void start_fuzz_run() {
  TestHost& h = install_test_host();
  h.keep_last_frame = false;
}

void write_bytes(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  // With zero bytes the file is still created empty, replacing any earlier contents.
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}
