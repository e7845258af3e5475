// Colours, the blending rule, clearing and filled boxes on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "errors.h"
#include "screen_support.h"

namespace {

struct ColourCase {
  int red, green, blue, alpha;
  uint32_t expected;
};

// Colours pack as alpha in the top byte, then red, green and blue, so 1, 2, 3, 4 gives 0x04010203;
// a component below 0 becomes 0 and one above 255 becomes 255, so -5, 300, 128, 255 gives
// 0xFF00FF80.
TEST(RgbaColor, ClampsEachComponent) {
  const std::vector<ColourCase> cases = {
      {1, 2, 3, 4, 0x04010203u},         {255, 255, 255, 255, 0xFFFFFFFFu},
      {-5, 300, 128, 255, 0xFF00FF80u},  {192, 192, 270, 255, 0xFFC0C0FFu},
      {255, 255, 255, -20, 0x00FFFFFFu}, {0, 0, 0, 1000, 0xFF000000u},
  };
  for (const ColourCase& c : cases)
    EXPECT_EQ(rgba_color(c.red, c.green, c.blue, c.alpha), c.expected)
        << c.red << "," << c.green << "," << c.blue << "," << c.alpha;
}

// The rule written out with real division: the nearest integer of the exact quotient.
int nearest(double numerator) { return static_cast<int>(std::floor(numerator / 255.0 + 0.5)); }

// The reference rule: alpha 0 keeps the old pixel and 255 replaces it; otherwise the
// transparencies multiply for the new alpha, and each colour channel is mixed by weight.
uint32_t expected_blend(uint32_t d, uint32_t s) {
  const int a = static_cast<int>(s >> 24);
  if (a == 0) return d;
  if (a == 255) return s;
  // An opaque pixel stays opaque: old alpha 255 makes the product 0 and the result 255.
  uint32_t out = static_cast<uint32_t>(255 - nearest((255.0 - (d >> 24)) * (255 - a))) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int sc = (s >> shift) & 0xFF;
    const int dc = (d >> shift) & 0xFF;
    // Alpha 127 and 128 add the halves of both channels, each halved alone, so the low bits are
    // lost: 255 over 10 gives 127 + 5 = 132. Any other alpha rounds the exact mix.
    const int c = (a == 127 || a == 128) ? (dc >> 1) + (sc >> 1)
                                         : nearest(double(sc) * a + double(dc) * (255 - a));
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

// Every alpha with every pair of channel values (and every old alpha on the way).
TEST(BlendPixel, FollowsTheRuleForEveryAlphaAndChannelPair) {
  // All 16,777,216 combinations are tried, but only the first five mismatches are reported, so
  // that a broken rule does not flood the output.
  int mismatches = 0;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t d = 0; d < 256; ++d) {
        // Across the loops, red, green and blue each run through 0 to 255 in different orders (s,
        // 255 - s and s ^ 0x5A), and the destination's alpha runs with d, so every old alpha is
        // met.
        const uint32_t source = a << 24 | s << 16 | (255 - s) << 8 | (s ^ 0x5A);
        const uint32_t destination = d << 24 | d << 16 | (d ^ 0xA5) << 8 | (255 - d);
        const uint32_t got = blend_pixel(destination, source);
        if (got != expected_blend(destination, source) && ++mismatches <= 5)
          ADD_FAILURE() << std::hex << "source " << source << " over " << destination << " gave " << got
                        << " instead of " << expected_blend(destination, source);
      }
  EXPECT_EQ(mismatches, 0);
}

TEST(BlendPixel, GivesTheColoursWorkedOutByHand) {
  struct Case {
    uint32_t destination, source, expected;
  };
  const std::vector<Case> cases = {
      {0xFF102030u, 0x00FFFFFFu, 0xFF102030u},  // alpha 0 keeps the pixel
      {0xFF102030u, 0xFF405060u, 0xFF405060u},  // alpha 255 replaces it
      {0x00000000u, 0xFF405060u, 0xFF405060u},  // all four bytes
      {0xFF000000u, 0x32FFFFFFu, 0xFF323232u},  // white at 50 over black: grey 50
      {0xFF323232u, 0x32FFFFFFu, 0xFF5A5A5Au},  // and again over that grey: grey 90
      {0xFF000000u, 0x806464FFu, 0xFF32327Fu},  // 128 averages, low bits dropped
      {0xFF000000u, 0x7FFFFFFFu, 0xFF7F7F7Fu},  // and so does 127
      {0xFF0A0B0Cu, 0x80FFFFFFu, 0xFF848485u},  // 5+127, 5+127, 6+127
      {0x00000000u, 0x80FFFFFFu, 0x807F7F7Fu},  // alpha 255-(255*127/255) = 128
      {0x00000000u, 0x32FFFFFFu, 0x32323232u},  // a transparent pixel takes the source's alpha
      {0x80000000u, 0x40FFFFFFu, 0xA0404040u},  // 255-round(127*191/255=95.1) = 160; 255*64/255 = 64
  };
  for (const Case& c : cases)
    EXPECT_EQ(blend_pixel(c.destination, c.source), c.expected)
        << std::hex << c.source << " over " << c.destination;
}

using ClearScreen = ScreenTest;

TEST_F(ClearScreen, TurnsEveryPixelOpaqueBlackAndHomesTheCursor) {
  // A non-black fill comes first, so that every pixel has to change for the check to pass.
  fill_screen(0x12345678u);
  locate_cursor(20, 30);
  clear_screen();
  for (const uint32_t p : screen_image()->pixels) ASSERT_EQ(p, opaque_black);
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_column(), 1);
}

class DrawLineBox : public ScreenTest {
 protected:
  // The pixels of the inclusive box hold the colour and every other pixel is untouched.
  void expect_box(int left, int top, int right, int bottom, uint32_t inside,
                  uint32_t outside = opaque_black) {
    const Image& s = *screen_image();
    int wrong = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const bool in = x >= left && x <= right && y >= top && y <= bottom;
        const ::testing::AssertionResult right_colour = pixel_is(x, y, in ? inside : outside);
        if (!right_colour && ++wrong <= 3) ADD_FAILURE() << right_colour.message();
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(DrawLineBox, RoundsHalvesToEvenOrdersTheCornersAndIncludesBoth) {
  struct Case {
    float x1, y1, x2, y2;
    int left, top, right, bottom;
  };
  // In the fourth case, x rounds to 4 and 5 and y to 6 and 5, so after ordering the box covers
  // rows 5 to 6.
  const std::vector<Case> cases = {
      {10, 20, 12, 21, 10, 20, 12, 21},
      {12, 21, 10, 20, 10, 20, 12, 21},      // corners given high to low
      {0.5f, 1.5f, 2.5f, 3.5f, 0, 2, 2, 4},  // halves go to the even neighbour
      {4.4f, 5.6f, 4.6f, 5.4f, 4, 5, 5, 6},  // nearest otherwise; the corners then ordered
      {7, 7, 7, 7, 7, 7, 7, 7},              // one pixel
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_line_box(c.x1, c.y1, c.x2, c.y2, 0xFF00FF00u);
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    expect_box(c.left, c.top, c.right, c.bottom, 0xFF00FF00u);
  }
}

TEST_F(DrawLineBox, IsClippedToTheScreen) {
  // On a 64 by 32 screen, columns clip to 0..63 and rows to 0..31, so a right edge of 64 becomes
  // 63.
  make_screen(64, 32);
  struct Case {
    float x1, y1, x2, y2;
    int left, top, right, bottom;
  };
  const std::vector<Case> cases = {
      {-10, -10, 5, 3, 0, 0, 5, 3},
      {60, 30, 1000, 1e9f, 60, 30, 63, 31},
      {-1e30f, 10, 1e30f, 10, 0, 10, 63, 10},
      {0, 16, 64, 17, 0, 16, 63, 17},  // the whole width, as the guide lines are drawn
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_line_box(c.x1, c.y1, c.x2, c.y2, 0xFFFFFFFFu);
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    expect_box(c.left, c.top, c.right, c.bottom, 0xFFFFFFFFu);
  }
}

TEST_F(DrawLineBox, DrawsNothingOutsideTheScreenWithAlphaZeroOrForNaN) {
  make_screen(64, 32);
  draw_line_box(-20, 0, -1, 10, 0xFFFFFFFFu);
  draw_line_box(64, 0, 70, 10, 0xFFFFFFFFu);
  draw_line_box(0, 32, 10, 40, 0xFFFFFFFFu);
  draw_line_box(0, 0, 63, 31, 0x00FFFFFFu);
  draw_line_box(0, 0, NAN, 31, 0xFFFFFFFFu);
  // An empty box, from 0 to -1, makes every pixel expect opaque black, so any of the calls above
  // that painted would fail here.
  expect_box(0, 0, -1, -1, 0, opaque_black);
}

TEST_F(DrawLineBox, GreyFiftyOverBlackAndGreyNinetyWhereTwoCross) {
  const uint32_t white_50 = rgba_color(255, 255, 255, 50);
  // The bands cover 0..1280 on a 1280 by 900 screen, so only 0..1279 and 0..899 are painted. White
  // at 50 over black gives 50, and where the bands cross, the second pass adds round(205 * 50 /
  // 255) = 40, giving 90.
  draw_line_box(0, 451, 1280, 452, white_50);
  draw_line_box(640, 0, 641, 900, white_50);
  EXPECT_TRUE(pixel_is(0, 451, 0xFF323232u));
  EXPECT_TRUE(pixel_is(1279, 452, 0xFF323232u));
  EXPECT_TRUE(pixel_is(640, 0, 0xFF323232u));
  EXPECT_TRUE(pixel_is(641, 899, 0xFF323232u));
  for (int y = 451; y <= 452; ++y)
    for (int x = 640; x <= 641; ++x) EXPECT_TRUE(pixel_is(x, y, 0xFF5A5A5Au)) << x << "," << y;
  EXPECT_TRUE(pixel_is(639, 450, opaque_black));
  EXPECT_TRUE(pixel_is(642, 453, opaque_black));
}

TEST_F(DrawLineBox, AlphaOneHundredTwentyEightAveragesWithWhatLiesUnder) {
  draw_line_box(0, 0, 9, 9, 0xFFC86432u);
  // Pixel (14, 14) lies outside the first box, so it averages over the black of the clear screen.
  draw_line_box(5, 5, 14, 14, 0x80204060u);
  EXPECT_TRUE(pixel_is(5, 5, 0xFF745249u));    // (200>>1)+(32>>1), (100>>1)+(64>>1), (50>>1)+(96>>1)
  EXPECT_TRUE(pixel_is(14, 14, 0xFF102030u));  // over black: half of each channel
}

TEST_F(DrawLineBox, DoesNothingWhileAnErrorIsPendingOrWithoutAScreen) {
  // While the error is pending, neither the box nor the clear touches the screen; the second half
  // shows that the clear leaves even a filled screen as it was.
  raise_error(error_invalid_handle);
  draw_line_box(0, 0, 10, 10, 0xFFFFFFFFu);
  clear_screen();
  clear_pending_error();
  EXPECT_TRUE(pixel_is(0, 0, opaque_black));
  fill_screen(0xFF123456u);
  raise_error(error_invalid_handle);
  clear_screen();
  clear_pending_error();
  EXPECT_TRUE(pixel_is(5, 5, 0xFF123456u));

  // With the screen's image freed, both calls end without raising a new error.
  free_image(screen_handle);
  draw_line_box(0, 0, 10, 10, 0xFFFFFFFFu);
  clear_screen();
  EXPECT_FALSE(error_pending());
}

}  // namespace
