// Pictures of 32-bit pixels 0xAARRGGBB (memory order blue, green, red, alpha), named by
// small handles, and the screen: the picture that clearing, drawing and text go to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // row-major, row 0 at the top
};

// A new picture of width x height pixels, all 0; depth is 32.
int16_t new_image(int width, int height, int depth);
void set_screen(int16_t handle);
// A new picture decoded from the file (chosen by its contents), or -1 without an error.
int16_t load_image_file(const std::string& path);
// The picture's size; for a handle that names no picture error 258 and 0.
int image_width(int16_t handle);
int image_height(int16_t handle);
void free_image(int16_t handle);

// Takes a decoded picture into the table and gives its handle.
int16_t adopt_image(Image&& image);

// The picture a handle names, or nullptr; the screen, or nullptr before set_screen.
Image* image_of(int16_t handle);
Image* screen_image();
// Releases every picture and forgets the screen (for a fresh run in tests).
void free_all_images();
