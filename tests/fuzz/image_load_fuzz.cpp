// Fuzzes picture loading from arbitrary bytes: a picture or -1, never a crash, and a loaded
// picture's size matches its pixels. A few bytes can declare a picture of a billion pixels,
// which the decoders then fill in; such inputs only measure memory, so they are passed over.
#include <lodepng.h>
#include <stb/stb_image.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "image.h"

namespace {

constexpr long long largest_fuzzed_picture = 1 << 22;  // pixels

bool declares_a_huge_picture(const uint8_t* data, size_t size) {
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
      static_cast<long long>(width) * height > largest_fuzzed_picture)
    return true;
  unsigned png_width = 0, png_height = 0;
  LodePNGState state;
  lodepng_state_init(&state);
  const bool huge_png = lodepng_inspect(&png_width, &png_height, &state, data, size) == 0 &&
                        static_cast<long long>(png_width) * png_height > largest_fuzzed_picture;
  lodepng_state_cleanup(&state);
  return huge_png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (declares_a_huge_picture(data, size)) return 0;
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
