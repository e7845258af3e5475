// A fresh editor on a 1280 x 900 screen, in a working folder of its own with a tiles folder,
// and the pieces its tests build from: PNG pictures of one colour and grids of one name.
#pragma once

#include <lodepng.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "colours.h"
#include "console.h"
#include "draw.h"
#include "editor_state.h"
#include "file_fixture.h"
#include "image.h"
#include "pixel_checks.h"
#include "tile_grid.h"

// Shows a tile rectangle in a failed expectation.
inline void PrintTo(const TileRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

class EditorFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    set_screen(new_image(1280, 900, 32));
    clear_screen();
    ed.screen_width = 1280;
    ed.screen_height = 900;
  }
  // A failed test leaves its pictures in the folder the tests run in.
  void TearDown() override {
    save_pictures_of_failed_test(previous);
    FileFixture::TearDown();
  }

  // Writes a PNG of width x height pixels, every pixel the colour 0xAARRGGBB.
  static void write_picture(const std::string& path, int width, int height, uint32_t colour) {
    std::vector<unsigned char> rgba;
    for (int i = 0; i < width * height; ++i)
      rgba.insert(rgba.end(),
                  {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                   static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 24)});
    ASSERT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), width, height), 0u);
  }

  // A grid of across x down cells, every cell named name, as if read from a bundle.
  void make_grid(int16_t across, int16_t down, const std::string& name) {
    ed.tiles_across = across;
    ed.tiles_down = down;
    create_grid(ed.grid, across, down);
    for (int y = 1; y <= down; ++y)
      for (int x = 1; x <= across; ++x) set_tile_name(ed.grid, x, y, name);
  }

  // The editor holding the bundle of three columns and two rows that the file tests share:
  // header texts 0, 1, 0, 1, 3, 2 and the names wall, wall_top, door / floor, floor, stairs.
  void hold_three_by_two_bundle() {
    ed.header_field_1 = "0";
    ed.header_field_2 = "1";
    ed.header_field_3 = "0";
    ed.header_field_4 = "1";
    ed.header_field_5 = "3";
    ed.header_field_6 = "2";
    ed.header_values = {0, 0, 1, 0, 1};
    make_grid(3, 2, "");
    const char* names[] = {"wall", "wall_top", "door", "floor", "floor", "stairs"};
    for (int n = 0; n < 6; ++n) set_tile_name(ed.grid, n % 3 + 1, n / 3 + 1, names[n]);
  }

  static uint32_t pixel(int x, int y) { return screen_pixel(x, y); }

  Editor ed;
};
