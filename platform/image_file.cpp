// Loading a picture file into a new 32-bit picture. The decoder is chosen by the file's
// contents: LodePNG for a PNG signature; stb_image for anything else and for a PNG that
// LodePNG rejected.
#include <fcntl.h>
#include <lodepng.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "errors.h"
#include "image.h"
#include "regular_file.h"

namespace {

const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// False for a file that is missing, unreadable, empty or not a regular file (a folder, a FIFO
// or a device, which could block the program or never end).
bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes) {
  const int fd = open_regular_file(path, O_RDONLY);
  if (fd < 0) return false;
  unsigned char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      close(fd);
      return count == 0 && !bytes.empty();
    }
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
}

bool is_png(const std::vector<unsigned char>& bytes) {
  return bytes.size() >= sizeof png_signature &&
         std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin());
}

// Bytes red, green, blue, alpha per pixel become values 0xAARRGGBB.
Image picture_of_rgba(const unsigned char* rgba, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (uint32_t& pixel : image.pixels) {
    pixel = static_cast<uint32_t>(rgba[3]) << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2];
    rgba += 4;
  }
  return image;
}

bool decode_png(const std::vector<unsigned char>& bytes, Image& image) {
  unsigned char* rgba = nullptr;
  unsigned width = 0, height = 0;
  const unsigned failure = lodepng_decode32(&rgba, &width, &height, bytes.data(), bytes.size());
  const bool decoded = failure == 0 && rgba != nullptr && width > 0 && height > 0 && width <= INT_MAX &&
                       height <= INT_MAX;
  if (decoded) image = picture_of_rgba(rgba, static_cast<int>(width), static_cast<int>(height));
  std::free(rgba);
  return decoded;
}

bool decode_other(const std::vector<unsigned char>& bytes, Image& image) {
  if (bytes.size() > INT_MAX) return false;
  int width = 0, height = 0, channels = 0;
  unsigned char* rgba =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (rgba == nullptr) return false;
  const bool decoded = width > 0 && height > 0;
  if (decoded) image = picture_of_rgba(rgba, width, height);
  stbi_image_free(rgba);
  return decoded;
}

}  // namespace

int16_t load_image_file(const std::string& path) {
  if (error_pending()) return -1;
  std::vector<unsigned char> bytes;
  if (!read_whole_file(path, bytes)) return -1;
  Image image;
  if (!(is_png(bytes) && decode_png(bytes, image)) && !decode_other(bytes, image)) return -1;
  return adopt_image(std::move(image));
}
