// What the drawing, picture and console tests share: a fresh platform with a screen of its
// own, pixel access and checks, and the pictures a failed test leaves for a person.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "colours.h"
#include "console.h"
#include "draw.h"
#include "image.h"
#include "pixel_checks.h"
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
  // A failed test leaves its pictures in the folder the tests run in.
  void TearDown() override { save_pictures_of_failed_test(std::filesystem::current_path()); }

  static uint32_t pixel(int x, int y) { return screen_pixel(x, y); }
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
