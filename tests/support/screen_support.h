// What the drawing, picture and console tests share: a fresh platform with a screen of its
// own, pixel access, and a picture of the screen saved for a person when a test fails.
#pragma once

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colours.h"
#include "console.h"
#include "draw.h"
#include "image.h"
#include "test_host.h"


class ScreenTest : public ::testing::Test {
 protected:
  // A screen of the editor's size unless a test asks for another one.
  void make_screen(int width = 1280, int height = 900) {
    screen_handle = new_image(width, height, 32);
    set_screen(screen_handle);
    reset_console();
    clear_screen();
  }
  void SetUp() override {
    host = &install_test_host();
    make_screen();
  }
  // Writes the screen to <test name>.png in the test's folder when the test has failed.
  void TearDown() override {
    if (!HasFailure() || screen_image() == nullptr) return;
    const Image& screen = *screen_image();
    std::vector<unsigned char> rgba;
    rgba.reserve(screen.pixels.size() * 4);
    for (const uint32_t p : screen.pixels) {
      rgba.push_back(static_cast<unsigned char>(p >> 16));
      rgba.push_back(static_cast<unsigned char>(p >> 8));
      rgba.push_back(static_cast<unsigned char>(p));
      rgba.push_back(static_cast<unsigned char>(p >> 24));
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
    for (char& c : name)
      if (c == '/') c = '_';
    lodepng_encode32_file(name.c_str(), rgba.data(), screen.width, screen.height);
  }

  static uint32_t pixel(int x, int y) {
    const Image& screen = *screen_image();
    return screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
  }
  static void set_pixel(int x, int y, uint32_t value) {
    Image& screen = *screen_image();
    screen.pixels[static_cast<std::size_t>(y) * screen.width + x] = value;
  }
  static void fill_screen(uint32_t value) {
    for (uint32_t& p : screen_image()->pixels) p = value;
  }

  TestHost* host = nullptr;
  int16_t screen_handle = 0;
};
