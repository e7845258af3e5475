// Fuzz target support.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_host.h"

void enter_fuzz_folder() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  char folder[] = "/tmp/tarnwick-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  std::filesystem::create_directory("tiles");
}

void start_fuzz_run() {
  TestHost& h = install_test_host();
  h.keep_last_frame = false;
}

void write_bytes(const std::string& path, const uint8_t* data, std::size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}
