// The frame of a pass: the first frame's guides, tile and corner picture pixel for pixel,
// the breathing of the guides, the fade timings after a change of mode, guides faded past
// nothing, the pulse itself and pictures that failed to load.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "routines.h"

namespace {

constexpr uint32_t grey(uint32_t level) { return 0xFF000000u | level << 16 | level << 8 | level; }
constexpr uint32_t tile_green = 0xFF00FF00u;
constexpr uint32_t corner_red = 0xFFFF0000u;

int16_t solid_picture(int width, int height, uint32_t colour) {
  Image picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width) * height, colour);
  return adopt_image(std::move(picture));
}

class FrameTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ed.tile_image = solid_picture(1, 1, tile_green);
    ed.tile_rect = {100, 100, 102, 102};
    ed.corner_image = solid_picture(40, 20, corner_red);
    ed.corner_width = 40;
    ed.corner_height = 20;
  }
  void draw_pass() {
    clear_screen();
    draw_frame_overlay(ed);
  }
  // The pass, counted from 1, in which the pixel first differs from black (shown) or first
  // is black (hidden), with the pulse held still; 0 when it never does within the passes.
  int first_pass_where(int x, int y, bool shown, int passes) {
    for (int pass = 1; pass <= passes; ++pass) {
      draw_pass();
      if ((pixel(x, y) != opaque_black) == shown) return pass;
    }
    return 0;
  }
};

TEST_F(FrameTest, TheFirstFrame) {
  draw_pass();
  // Both centre lines at alpha 50 over black, grey 90 where they cross.
  for (int y : {0, 100, 899}) {
    EXPECT_TRUE(pixel_is(640, y, grey(50))) << y;
    EXPECT_TRUE(pixel_is(641, y, grey(50))) << y;
    EXPECT_TRUE(pixel_is(639, y, opaque_black)) << y;
    EXPECT_TRUE(pixel_is(642, y, opaque_black)) << y;
  }
  for (int x : {0, 300, 1279}) {
    EXPECT_TRUE(pixel_is(x, 451, grey(50))) << x;
    EXPECT_TRUE(pixel_is(x, 452, grey(50))) << x;
    EXPECT_TRUE(pixel_is(x, 450, opaque_black)) << x;
    EXPECT_TRUE(pixel_is(x, 453, opaque_black)) << x;
  }
  for (int x : {640, 641})
    for (int y : {451, 452}) EXPECT_TRUE(pixel_is(x, y, grey(90))) << x << ", " << y;
  EXPECT_TRUE(pixel_is(300, 600, opaque_black));  // no baseline in mode 0
  EXPECT_TRUE(pixel_is(300, 601, opaque_black));
  // The 1 x 1 tile as a 2 x 2 block from (left + 1, top + 1).
  for (int x : {101, 102})
    for (int y : {101, 102}) EXPECT_TRUE(pixel_is(x, y, tile_green));
  EXPECT_TRUE(pixel_is(100, 101, opaque_black));
  EXPECT_TRUE(pixel_is(103, 102, opaque_black));
  EXPECT_TRUE(pixel_is(101, 103, opaque_black));
  // The corner picture stretched over (20, 800) to (1.5 x 40 + 20, 830 + 20).
  for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 800}, {80, 800}, {20, 850}, {80, 850}})
    EXPECT_TRUE(pixel_is(x, y, corner_red)) << x << ", " << y;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{19, 800}, {81, 800}, {20, 799}, {20, 851}})
    EXPECT_TRUE(pixel_is(x, y, opaque_black)) << x << ", " << y;
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(FrameTest, TheGuidesBreatheWithThePulse) {
  struct Case {
    double pulse;
    uint32_t line;
    int corner_left, corner_top, corner_right, corner_bottom;
  };
  const std::vector<Case> cases = {
      {1, grey(70), 30, 795, 100, 855},  // alpha 70; the corner picture at its largest
      {-1, grey(30), 10, 805, 60, 845},  // alpha 30; at its smallest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pulse " + std::to_string(c.pulse));
    ed.pulse = c.pulse;
    draw_pass();
    EXPECT_TRUE(pixel_is(640, 100, c.line));
    EXPECT_TRUE(pixel_is(300, 451, c.line));
    EXPECT_TRUE(pixel_is(c.corner_left, c.corner_top, corner_red));
    EXPECT_TRUE(pixel_is(c.corner_right, c.corner_bottom, corner_red));
    EXPECT_TRUE(pixel_is(c.corner_left - 1, c.corner_top, opaque_black));
    EXPECT_TRUE(pixel_is(c.corner_right + 1, c.corner_bottom, opaque_black));
    EXPECT_TRUE(pixel_is(c.corner_left, c.corner_top - 1, opaque_black));
    EXPECT_TRUE(pixel_is(c.corner_right, c.corner_bottom + 1, opaque_black));
  }
}

TEST_F(FrameTest, TheBaselineOfTheBottomMode) {
  ed.align_mode = align_bottom;
  draw_pass();
  // Light blue (100, 100, 255) at alpha 50 over black, across the whole screen; where the
  // vertical centre line crosses it, white at alpha 50 over (20, 20, 50) gives (66, 66, 90).
  for (int x : {0, 640, 1279}) {
    const uint32_t baseline = x == 640 ? 0xFF42425Au : 0xFF141432u;
    EXPECT_TRUE(pixel_is(x, 600, baseline)) << x;
    EXPECT_TRUE(pixel_is(x, 601, baseline)) << x;
    EXPECT_TRUE(pixel_is(x, 599, x == 640 ? grey(50) : opaque_black)) << x;
    EXPECT_TRUE(pixel_is(x, 602, x == 640 ? grey(50) : opaque_black)) << x;
  }
}

// Each fade moves 0.4 per pass from its settled value; how long a line takes to go or come
// depends on the pulse, held still here at its extremes and its middle.
TEST_F(FrameTest, TheFadeTimings) {
  struct Case {
    const char* what;
    double centre, baseline, horizontal;  // the settled fades before the change
    int16_t mode;                         // the mode after the change
    int x, y;                             // a pixel of the line watched
    bool shown;                           // watching it come (true) or go (false)
    double pulse;
    int pass;
  };
  const std::vector<Case> cases = {
      {"0 to 1: the horizontal line goes", 0, 128, 0, 1, 300, 451, false, -1, 74},
      {"0 to 1: the horizontal line goes", 0, 128, 0, 1, 300, 451, false, 0, 124},
      {"0 to 1: the horizontal line goes", 0, 128, 0, 1, 300, 451, false, 1, 174},
      {"0 to 1: the baseline comes", 0, 128, 0, 1, 300, 600, true, 1, 147},
      {"0 to 1: the baseline comes", 0, 128, 0, 1, 300, 600, true, 0, 197},
      {"0 to 1: the baseline comes", 0, 128, 0, 1, 300, 600, true, -1, 247},
      {"2 to 0: the vertical line comes", 128, 128, 128, 0, 640, 100, true, 1, 147},
      {"2 to 0: the vertical line comes", 128, 128, 128, 0, 640, 100, true, -1, 247},
      {"2 to 0: the horizontal line comes", 128, 128, 128, 0, 300, 451, true, 1, 234},
      {"2 to 0: the horizontal line comes", 128, 128, 128, 0, 300, 451, true, 0, 259},
      {"2 to 0: the horizontal line comes", 128, 128, 128, 0, 300, 451, true, -1, 284},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", pulse " + std::to_string(c.pulse));
    ed.guide_fade_centre = c.centre;
    ed.guide_fade_baseline = c.baseline;
    ed.guide_fade_horizontal = c.horizontal;
    ed.align_mode = c.mode;
    ed.pulse = c.pulse;
    EXPECT_EQ(first_pass_where(c.x, c.y, c.shown, 400), c.pass);
  }
}

TEST_F(FrameTest, TheFadesRestAtTheirLimits) {
  ed.align_mode = align_bottom;
  ed.guide_fade_baseline = 128;
  for (int pass = 0; pass < 320; ++pass) draw_pass();
  EXPECT_EQ(ed.guide_fade_baseline, 0);
  EXPECT_EQ(ed.guide_fade_horizontal, 128);
  EXPECT_EQ(ed.guide_fade_centre, 0);
  EXPECT_TRUE(pixel_is(300, 600, 0xFF141432u));  // full strength again
}

TEST_F(FrameTest, AGuideFadedPastItsAlphaDrawsNothing) {
  ed.align_mode = align_bottom_right;
  ed.guide_fade_centre = 128;
  ed.guide_fade_horizontal = 128;
  ed.tile_rect = {-10, -10, -8, -8};
  for (double pulse : {1.0, 0.0, -1.0}) {
    ed.pulse = pulse;
    // Over grey, so a line drawn at a wrapped-around alpha would show.
    for (uint32_t& p : screen_image()->pixels) p = grey(128);
    draw_frame_overlay(ed);
    EXPECT_TRUE(pixel_is(640, 100, grey(128))) << pulse;
    EXPECT_TRUE(pixel_is(300, 451, grey(128))) << pulse;
  }
}

TEST_F(FrameTest, ThePulseAdvancesByAStepPerPass) {
  for (int pass = 1; pass <= 3; ++pass) {
    pulse_tick(ed);
    EXPECT_DOUBLE_EQ(ed.pulse_phase, 0.005 * pass);
    EXPECT_DOUBLE_EQ(ed.pulse, std::sin(0.005 * pass));
  }
}

TEST_F(FrameTest, PicturesThatFailedToLoadAreReportedOnEveryPass) {
  ed.tile_image = -1;
  ed.corner_image = -1;
  ed.corner_width = 0;
  ed.corner_height = 0;
  for (int pass = 1; pass <= 2; ++pass) {
    draw_pass();
    EXPECT_EQ(host->error_numbers(), std::vector<int>(2 * pass, 258));
    EXPECT_TRUE(pixel_is(640, 100, grey(50)));  // the guides are drawn all the same
  }
}

}  // namespace
