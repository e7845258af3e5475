// Pixel checks of the screen that remember where they failed, so that a failed test can write
// three pictures for a person to look at: the screen as drawn, the screen as the checks
// expected it, and their difference (white where a check failed, black elsewhere).
#pragma once

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "image.h"

struct FailedPixel {
  int x, y;
  uint32_t expected;
};

// The pixels whose checks failed in the current test, in the order they failed.
inline std::vector<FailedPixel>& failed_pixels() {
  static std::vector<FailedPixel> failed;
  return failed;
}

inline uint32_t screen_pixel(int x, int y) {
  const Image& screen = *screen_image();
  return screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
}

// Succeeds when the screen pixel (x, y) holds the colour expected; a failure is remembered
// for the pictures of the failed test.
inline ::testing::AssertionResult pixel_is(int x, int y, uint32_t expected) {
  const uint32_t actual = screen_pixel(x, y);
  if (actual == expected) return ::testing::AssertionSuccess();
  failed_pixels().push_back({x, y, expected});
  std::ostringstream text;
  text << std::hex << std::uppercase << std::setfill('0') << "pixel " << std::dec << x << "," << y
       << std::hex << " is 0x" << std::setw(8) << actual << ", expected 0x" << std::setw(8) << expected;
  return ::testing::AssertionFailure() << text.str();
}

namespace pixel_pictures {

inline void write_png(const std::filesystem::path& file, const std::vector<uint32_t>& pixels, int width,
                      int height) {
  std::vector<unsigned char> rgba;
  rgba.reserve(pixels.size() * 4);
  for (const uint32_t p : pixels)
    rgba.insert(rgba.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                             static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
  lodepng_encode32_file(file.c_str(), rgba.data(), unsigned(width), unsigned(height));
}

// The current test's name, fit for a file name.
inline std::string test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

}  // namespace pixel_pictures

// Writes <test>.png (the screen), <test>.expected.png and <test>.difference.png into the
// folder when the current test has failed; forgets the failed pixels for the next test.
inline void save_pictures_of_failed_test(const std::filesystem::path& folder) {
  std::vector<FailedPixel> failed;
  failed.swap(failed_pixels());
  if (!::testing::Test::HasFailure() || screen_image() == nullptr) return;
  const Image& screen = *screen_image();
  std::vector<uint32_t> expected = screen.pixels;
  std::vector<uint32_t> difference(screen.pixels.size(), 0xFF000000u);
  for (const FailedPixel& f : failed) {
    const std::size_t at = static_cast<std::size_t>(f.y) * screen.width + f.x;
    expected[at] = f.expected;
    difference[at] = 0xFFFFFFFFu;
  }
  const std::string name = pixel_pictures::test_name();
  pixel_pictures::write_png(folder / (name + ".png"), screen.pixels, screen.width, screen.height);
  pixel_pictures::write_png(folder / (name + ".expected.png"), expected, screen.width, screen.height);
  pixel_pictures::write_png(folder / (name + ".difference.png"), difference, screen.width,
                            screen.height);
}
