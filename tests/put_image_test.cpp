// Pictures drawn stretched into a rectangle: the per-axis sampling, mirroring, clipping,
// per-pixel blending and a handle that names no picture.
#include <gtest/gtest.h>

#include <vector>

#include "errors.h"
#include "screen_support.h"

namespace {

class PutImage : public ScreenTest {
 protected:
  // A picture whose opaque pixel at (x, y) holds the low bits of x in red, those of y in
  // green and their high bits in blue, so a screen pixel tells which picture pixel it came from.
  static int16_t numbered_picture(int width, int height) {
    const int16_t handle = new_image(width, height, 32);
    Image& picture = *image_of(handle);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.pixels[y * width + x] = numbered(x, y);
    return handle;
  }
  static uint32_t numbered(int x, int y) {
    return 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | (y >> 8) << 4 | (x >> 8);
  }
  static int source_column(int x, int y) {
    return (pixel(x, y) >> 16 & 0xFF) | (pixel(x, y) & 0x0F) << 8;
  }
  static int source_row(int x, int y) {
    return (pixel(x, y) >> 8 & 0xFF) | (pixel(x, y) >> 4 & 0x0F) << 8;
  }

  static std::vector<int> columns_taken(int left, int right, int y) {
    std::vector<int> taken;
    for (int x = left; x <= right; ++x) taken.push_back(source_column(x, y));
    return taken;
  }
  static std::vector<int> rows_taken(int x, int top, int bottom) {
    std::vector<int> taken;
    for (int y = top; y <= bottom; ++y) taken.push_back(source_row(x, y));
    return taken;
  }
};

TEST_F(PutImage, FortyColumnsIntoSixty) {
  put_image(0, 0, 59, 0, numbered_picture(40, 1));
  const std::vector<int> taken = columns_taken(0, 59, 0);
  const std::vector<int> first(taken.begin(), taken.begin() + 11);
  EXPECT_EQ(first, (std::vector<int>{0, 0, 1, 2, 2, 3, 4, 4, 5, 6, 6}));
  EXPECT_EQ(taken.back(), 39);
  EXPECT_TRUE(pixel_is(60, 0, opaque_black));
}

TEST_F(PutImage, TenColumnsIntoFiveAndRowsAlike) {
  put_image(100, 0, 104, 0, numbered_picture(10, 1));
  EXPECT_EQ(columns_taken(100, 104, 0), (std::vector<int>{0, 2, 5, 7, 9}));
  put_image(0, 10, 0, 14, numbered_picture(1, 10));
  EXPECT_EQ(rows_taken(0, 10, 14), (std::vector<int>{0, 2, 5, 7, 9}));
}

TEST_F(PutImage, OnePixelWideTakesTheFirstPixel) {
  put_image(3, 3, 3, 3, numbered_picture(7, 5));
  EXPECT_TRUE(pixel_is(3, 3, numbered(0, 0)));
  EXPECT_TRUE(pixel_is(4, 3, opaque_black));
}

// At twice its size every picture pixel becomes a 2 x 2 block, whatever the picture's size.
TEST_F(PutImage, TwiceTheSizeGivesTwoByTwoBlocksForEverySize) {
  for (int size = 1; size <= 450; ++size) {
    clear_screen();
    const int16_t row = numbered_picture(size, 1), column = numbered_picture(1, size);
    put_image(0, 0, 2 * size - 1, 1, row);
    put_image(1279, 0, 1278, 2 * size - 1, column);
    for (int i = 0; i < size; ++i) {
      ASSERT_EQ(source_column(2 * i, 0), i) << "width " << size;
      ASSERT_EQ(source_column(2 * i + 1, 1), i) << "width " << size;
      ASSERT_EQ(source_row(1278, 2 * i), i) << "height " << size;
      ASSERT_EQ(source_row(1279, 2 * i + 1), i) << "height " << size;
    }
    free_image(row);
    free_image(column);
  }
}

TEST_F(PutImage, EqualSizeCopiesOneToOneAfterNarrowingAndRounding) {
  // 20.5 gives 20 and 21.5 gives 22; 20.500000001 is 20.5 once narrowed to single precision.
  put_image(20.500000001, 21.5, 22.5, 22.5, numbered_picture(3, 1));
  EXPECT_EQ(columns_taken(20, 22, 22), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(pixel_is(19, 22, opaque_black));
  EXPECT_TRUE(pixel_is(23, 22, opaque_black));
  EXPECT_TRUE(pixel_is(21, 21, opaque_black));
}

TEST_F(PutImage, AnAxisGivenHighToLowIsMirrored) {
  put_image(13, 0, 10, 1, numbered_picture(4, 2));
  EXPECT_EQ(columns_taken(10, 13, 0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(rows_taken(10, 0, 1), (std::vector<int>{0, 1}));
  put_image(0, 25, 1, 20, numbered_picture(2, 3));
  EXPECT_EQ(rows_taken(0, 20, 25), (std::vector<int>{2, 2, 1, 1, 0, 0}));
  EXPECT_EQ(columns_taken(0, 1, 25), (std::vector<int>{0, 1}));
  put_image(209, 30, 200, 30, numbered_picture(5, 1));
  EXPECT_EQ(columns_taken(200, 209, 30), (std::vector<int>{4, 4, 3, 3, 2, 2, 1, 1, 0, 0}));
}

TEST_F(PutImage, ClippingKeepsTheSamplingOfTheWholeRectangle) {
  // A 10 x 10 picture at twice its size from (-5, -3) to (14, 16): pixel (0, 0) of the screen
  // is the sixth column and fourth row of the rectangle, in the middle of source block (2, 1).
  put_image(-5, -3, 14, 16, numbered_picture(10, 10));
  EXPECT_EQ(columns_taken(0, 6, 0), (std::vector<int>{2, 3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(rows_taken(0, 0, 4), (std::vector<int>{1, 2, 2, 3, 3}));
  EXPECT_TRUE(pixel_is(14, 16, numbered(9, 9)));
  EXPECT_TRUE(pixel_is(15, 16, opaque_black));

  // The same at the far edges: the right and bottom halves of a rectangle beyond the screen.
  put_image(1275, 895, 1294, 914, numbered_picture(10, 10));
  EXPECT_EQ(columns_taken(1275, 1279, 895), (std::vector<int>{0, 0, 1, 1, 2}));
  EXPECT_EQ(rows_taken(1279, 895, 899), (std::vector<int>{0, 0, 1, 1, 2}));

  // Mirrored and clipped: the screen's first column is the rectangle's sixth from its right end.
  put_image(14, 500, -5, 501, numbered_picture(10, 2));
  EXPECT_EQ(columns_taken(0, 4, 500), (std::vector<int>{7, 6, 6, 5, 5}));
}

TEST_F(PutImage, NothingIsDrawnForARectangleWhollyOffTheScreen) {
  const int16_t picture = numbered_picture(4, 4);
  put_image(-10, 0, -1, 10, picture);
  put_image(1280, 0, 1300, 10, picture);
  put_image(0, 900, 10, 2000, picture);
  put_image(0, -1e300, 10, -1e299, picture);
  for (const uint32_t p : screen_image()->pixels) ASSERT_EQ(p, opaque_black);
  EXPECT_FALSE(error_pending());
}

TEST_F(PutImage, EachPixelBlendsWithItsOwnAlpha) {
  fill_screen(0xFF204060u);
  const int16_t handle = new_image(4, 1, 32);
  image_of(handle)->pixels = {0x00FFFFFFu, 0xFFFF0000u, 0x80FFFFFFu, 0x32FFFFFFu};
  put_image(0, 0, 3, 0, handle);
  EXPECT_TRUE(pixel_is(0, 0, 0xFF204060u));  // alpha 0 shows what lies under it
  EXPECT_TRUE(pixel_is(1, 0, 0xFFFF0000u));  // alpha 255 replaces it
  EXPECT_TRUE(pixel_is(2, 0, 0xFF8F9FAFu));  // 128 averages: 16+127, 32+127, 48+127
  // 50: (255*50 + 32*205) / 255 = 75.7 -> 76, (255*50 + 64*205) / 255 = 101.45 -> 101,
  // (255*50 + 96*205) / 255 = 127.2 -> 127
  EXPECT_TRUE(pixel_is(3, 0, 0xFF4C657Fu));
}

TEST_F(PutImage, AHandleThatNamesNoPictureRaisesInvalidHandle) {
  const int16_t freed = numbered_picture(2, 2);
  free_image(freed);
  for (const int16_t handle : {int16_t(-1), int16_t(0), freed, int16_t(3000)}) {
    put_image(0, 0, 10, 10, handle);
    EXPECT_EQ(pending_error(), error_invalid_handle) << handle;
    clear_pending_error();
  }
  for (const uint32_t p : screen_image()->pixels) ASSERT_EQ(p, opaque_black);
}

TEST_F(PutImage, DoesNothingWhileAnErrorIsPendingOrWithoutAScreen) {
  const int16_t picture = numbered_picture(2, 2);
  raise_error(error_file_not_found);
  put_image(0, 0, 1, 1, picture);
  put_image(0, 0, 1, 1, -1);
  EXPECT_EQ(pending_error(), error_file_not_found);
  clear_pending_error();
  EXPECT_TRUE(pixel_is(0, 0, opaque_black));
  free_image(screen_handle);
  put_image(0, 0, 1, 1, picture);
  EXPECT_FALSE(error_pending());
}

}  // namespace
