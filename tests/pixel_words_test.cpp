// The pixel words: the two bit pictures filled from the built-in table, and the save and
// load animations: their first frames, their length, a restart and the mutual stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bit_table.h"
#include "display.h"
#include "routines.h"
#include "screen_support.h"

namespace {

int set_cells(const BitPicture& picture) {
  int count = 0;
  for (int column = 1; column <= bit_columns; ++column)
    for (int row = 1; row <= bit_rows; ++row) count += picture[column][row];
  return count;
}

TEST(BitTable, HoldsEachPictureHalfByHalfColumnByColumn) {
  struct Case {
    int index;
    int16_t value;
  };
  // Indices worked out from the drawn words: SAVED!'s dot at column 42, rows 13 and 14 lies
  // in the lower half (384 + 41 x 8 + 4 and + 5); its S starts at column 5, row 3 (4 x 8 + 2);
  // the g of Config ends at column 44, row 8 (768 + 43 x 8 + 7), the L of Load at column 13,
  // row 16 (768 + 384 + 12 x 8 + 7).
  const std::vector<Case> cases = {
      {716, 1}, {717, 1},  {718, 0},  {715, 0},  {34, 1},
      {33, 0},  {1119, 1}, {1120, 0}, {1255, 1}, {1254, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(bit_table[c.index], c.value) << "value " << c.index;
}

TEST(BitPictures, FillSavedAndConfigLoadFromTheTable) {
  install_test_host();
  Editor ed;
  fill_bit_pictures(ed);
  EXPECT_EQ(set_cells(ed.banner_saved), 151);
  EXPECT_EQ(set_cells(ed.banner_config_load), 293);
  EXPECT_EQ(ed.banner_saved[42][13], 1);
  EXPECT_EQ(ed.banner_saved[42][14], 1);
  EXPECT_EQ(ed.banner_saved[42][15], 0);
  EXPECT_EQ(ed.banner_config_load[44][8], 1);
  EXPECT_EQ(ed.banner_config_load[45][8], 0);
  EXPECT_EQ(ed.banner_config_load[13][16], 1);
  EXPECT_EQ(ed.banner_config_load[0][0], 0);
}

class PixelWordsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ed.screen_width = 1280;
    ed.screen_height = 900;
    fill_bit_pictures(ed);
    // The words run in the editing loop, where the first hand-over has ended the automatic
    // display, so a step's end has nothing to look at.
    set_auto_display(false);
  }
  // One pass of the animations on a cleared screen.
  void pass() {
    clear_screen();
    draw_pixel_words(ed);
  }
  static int lit_pixels() {
    const auto& pixels = screen_image()->pixels;
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != opaque_black; }));
  }
  // Whether any pixel differs from opaque black, compared a row at a time by the C library
  // with a black row that is kept between calls and takes the width of the screen at hand.
  static bool any_pixel_lit() {
    const Image& screen = *screen_image();
    static std::vector<uint32_t> black_row;
    black_row.resize(std::size_t(screen.width), opaque_black);
    const std::size_t row_bytes = black_row.size() * sizeof(uint32_t);
    for (int y = 0; y < screen.height; ++y)
      if (std::memcmp(&screen.pixels[std::size_t(y) * screen.width], black_row.data(), row_bytes) != 0)
        return true;
    return false;
  }
  Editor ed;
};

constexpr uint32_t saved_first_colour = 0xFF01F1E3u;        // red 1, green 241, blue 227
constexpr uint32_t config_load_first_colour = 0xFFEFE7FFu;  // red 239, green 231, blue 255

TEST_F(PixelWordsTest, FirstFramesCoverOnePixelEach) {
  struct Case {
    const char* word;
    double Editor::*timer;
    int x, y;
    uint32_t colour;
  };
  const std::vector<Case> cases = {
      {"SAVED!", &Editor::banner_saved_timer, 314, 265, saved_first_colour},
      {"Config Load", &Editor::banner_config_load_timer, 409, 548, config_load_first_colour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ed.*c.timer = 1;
    pass();
    EXPECT_EQ(lit_pixels(), 1);
    EXPECT_TRUE(pixel_is(c.x, c.y, c.colour));
    EXPECT_EQ(ed.anim_cell_size, 0.008);
    ed.*c.timer = 0;
  }
}

TEST_F(PixelWordsTest, WordIsSeenFor1696PassesAndRunsFor10001) {
  ed.banner_saved_timer = 1;
  int visible = 0;
  while (visible < 1700) {
    pass();
    if (!any_pixel_lit()) break;
    ++visible;
  }
  EXPECT_EQ(visible, 1696);
  // The remaining passes draw boxes that leave the screen as it is.
  int passes = visible + 1;
  while (ed.banner_saved_timer > 0 && passes < 20000) {
    draw_pixel_words(ed);
    ++passes;
  }
  EXPECT_EQ(passes, 10001);
  EXPECT_FALSE(any_pixel_lit());
  draw_pixel_words(ed);
  EXPECT_FALSE(any_pixel_lit());
}

TEST_F(PixelWordsTest, AStartWhileTheWordRunsBeginsItAgain) {
  ed.banner_saved_timer = 1;
  for (int i = 0; i < 300; ++i) pass();
  EXPECT_GT(lit_pixels(), 100);
  ed.banner_saved_timer = 1;
  pass();
  EXPECT_EQ(lit_pixels(), 1);
  EXPECT_TRUE(pixel_is(314, 265, saved_first_colour));
}

TEST_F(PixelWordsTest, ALoadWhileSavedRunsDrawsBothOnceThenOnlyTheLoadWord) {
  ed.banner_saved_timer = 1;
  for (int i = 0; i < 300; ++i) pass();
  const int saved_pixels = lit_pixels();
  ed.banner_config_load_timer = 1;
  pass();
  EXPECT_TRUE(pixel_is(409, 548, config_load_first_colour));
  EXPECT_GT(lit_pixels(), saved_pixels / 2);  // SAVED! drawn once more at its stage
  EXPECT_EQ(ed.banner_saved_timer, 0);
  pass();
  const int load_pixels = lit_pixels();  // the load word alone, a block of at most 2 x 2 pixels
  EXPECT_GE(load_pixels, 1);
  EXPECT_LE(load_pixels, 4);
}

TEST_F(PixelWordsTest, ASaveWhileTheLoadWordRunsStopsItBeforeItsStep) {
  ed.banner_config_load_timer = 1;
  for (int i = 0; i < 300; ++i) pass();
  ed.banner_saved_timer = 1;
  pass();
  EXPECT_EQ(lit_pixels(), 1);
  EXPECT_TRUE(pixel_is(314, 265, saved_first_colour));
  EXPECT_EQ(ed.banner_config_load_timer, 0);
}

}  // namespace
