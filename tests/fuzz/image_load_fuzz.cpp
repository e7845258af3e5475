// Fuzzes picture loading from arbitrary bytes: a picture or -1, never a crash, and a loaded
// picture's size matches its pixels.
#include <cstdlib>

#include "fuzz_support.h"
#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_fuzz_folder();
  start_fuzz_run();
  write_bytes("picture.bin", data, size);
  const int16_t handle = load_image_file("picture.bin");
  if (handle != -1) {
    const Image* image = image_of(handle);
    if (image == nullptr ||
        image->pixels.size() != static_cast<std::size_t>(image->width) * image->height)
      std::abort();
    free_image(handle);
  }
  return 0;
}
