// The text console: painted cells, the cursor, wrapping, print zones, the control bytes and
// scrolling of the text window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "errors.h"
#include "font.h"
#include "screen_support.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;

class Console : public ScreenTest {
 protected:
  // Each pixel of the cell: the glyph's pixels as glyph_pixel(x, y), the rest opaque black.
  template <typename GlyphPixel>
  static void expect_cell_by(int row, int column, unsigned char code, GlyphPixel glyph_pixel) {
    const int left = (column - 1) * 8;
    const int top = (row - 1) * 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool set = font_8x16[code][y] & (0x80 >> x);
        const uint32_t expected = set ? glyph_pixel(left + x, top + y) : opaque_black;
        ASSERT_TRUE(pixel_is(left + x, top + y, expected))
            << "cell " << row << "," << column << " pixel " << x << "," << y << " code " << int(code);
      }
  }
  static void expect_cell(int row, int column, unsigned char code, uint32_t colour = white) {
    expect_cell_by(row, column, code, [colour](int, int) { return colour; });
  }
  // Every pixel of the cell holds the value.
  static void expect_filled(int row, int column, uint32_t value) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (column - 1) * 8; x < column * 8; ++x)
        ASSERT_TRUE(pixel_is(x, y, value))
            << "cell " << row << "," << column << " pixel " << x << "," << y;
  }
  // Prints names b01.zelk, b02.zelk, ... as the bundle list does: each with the wrap check,
  // without a line end, then the zone advance.
  static void print_names_as_the_list_does(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::string name = "b" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zelk";
      wrap_before_print(name);
      print_string(name, false);
      print_tab_zone();
    }
  }
  static void expect_cursor(int row, int column) {
    EXPECT_EQ(cursor_row(), row);
    EXPECT_EQ(cursor_column(), column);
  }
};

TEST(Font, HoldsTheCodePage437Glyphs) {
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(font_8x16[' '][y], 0x00) << y;
    EXPECT_EQ(font_8x16[219][y], 0xFF) << y;                 // the full block
    EXPECT_EQ(font_8x16[176][y], y % 2 ? 0x44 : 0x11) << y;  // the light shade
  }
  int set_in_a = 0;
  for (int y = 0; y < 16; ++y) set_in_a += __builtin_popcount(font_8x16['A'][y]);
  EXPECT_GT(set_in_a, 20);
  EXPECT_EQ(font_8x16['A'][0], 0x00);  // glyphs stand inside their cell, with room above
}

TEST_F(Console, APrintedCellIsPaintedWholeAndTheCursorMovesOn) {
  fill_screen(0xFF336699u);
  locate_cursor(3, 5);
  print_string("Ab", false);
  expect_cell(3, 5, 'A');
  expect_cell(3, 6, 'b');
  expect_filled(3, 7, 0xFF336699u);
  expect_filled(2, 5, 0xFF336699u);
  expect_cursor(3, 7);
  print_string(" ", true);
  expect_filled(3, 7, opaque_black);
  expect_cursor(4, 1);
}

TEST_F(Console, ATranslucentForegroundMixesWithTheFrameUnderIt) {
  // A frame pixel of grey 100 under the hint's white at alpha 64:
  // (255*64 + 100*191) / 255 = 138.9 -> 139; over black the glyph is grey 64.
  draw_line_box(0, 0, 1279, 7, 0xFF646464u);
  set_color(rgba_color(255, 255, 255, 64));
  locate_cursor(1, 71);
  print_string("P", false);
  expect_cell_by(1, 71, 'P', [](int, int y) { return y < 8 ? 0xFF8B8B8Bu : 0xFF404040u; });
  set_color(rgba_color(255, 255, 255, 128));
  print_string("P", false);
  expect_cell_by(1, 72, 'P', [](int, int y) { return y < 8 ? 0xFFB1B1B1u : 0xFF7F7F7Fu; });
}

TEST_F(Console, LocateKeepsTheColumnWithoutOneAndIgnoresPlacesOffTheGrid) {
  locate_cursor(5, 40);
  locate_cursor(10);
  expect_cursor(10, 40);
  locate_cursor(56, 160);
  expect_cursor(56, 160);
  for (const auto& place : std::vector<std::pair<int, int>>{{0, 1}, {57, 1}, {1, 0}, {1, 161}}) {
    locate_cursor(place.first, place.second);
    expect_cursor(56, 160);
  }
}

TEST_F(Console, TextRunsPastTheLastColumnOntoTheNextRow) {
  locate_cursor(4, 159);
  print_string("xyz", false);
  expect_cell(4, 159, 'x');
  expect_cell(4, 160, 'y');
  expect_cell(5, 1, 'z');
  expect_cursor(5, 2);
  // A character in the last column leaves the cursor past it: the next character wraps, and
  // a line end moves to the next row once.
  locate_cursor(7, 1);
  print_string(std::string(160, '#'), false);
  expect_cursor(7, 161);
  print_string("", true);
  expect_cursor(8, 1);
  print_string(std::string(160, '#'), false);
  print_string("$", false);
  expect_cell(9, 1, '$');
  expect_cursor(9, 2);
  // Moved to another row, the cursor stays past the row's end.
  locate_cursor(12, 160);
  print_string("#", false);
  locate_cursor(13);
  expect_cursor(13, 161);
}

TEST_F(Console, WrapBeforePrintMovesOnlyWhatWouldRunPastTheRow) {
  struct Case {
    int column;
    std::size_t length;
    int row_after, column_after;
  };
  const std::vector<Case> cases = {
      {150, 11, 20, 150},  // ends in column 160: fits
      {150, 12, 21, 1},    // would reach column 161
      {1, 300, 20, 1},     // already in column 1
      {160, 1, 20, 160},  {160, 2, 21, 1},
  };
  for (const Case& c : cases) {
    locate_cursor(20, c.column);
    wrap_before_print(std::string(c.length, 'n'));
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " length " << c.length);
    expect_cursor(c.row_after, c.column_after);
  }
  locate_cursor(30, 150);
  print_line("twelve chars");
  expect_cell(31, 1, 't');
  expect_cursor(32, 1);
}

TEST_F(Console, PrintZonesStartEveryFourteenColumnsUpTo141) {
  struct Case {
    int column;
    int column_after;
    int row_after;
  };
  const std::vector<Case> cases = {
      {1, 15, 13},    {2, 15, 13},    {14, 15, 13},   {15, 29, 13},   {28, 29, 13},
      {130, 141, 13}, {141, 161, 13}, {149, 161, 13}, {160, 161, 13},
  };
  for (const Case& c : cases) {
    clear_screen();
    locate_cursor(13, c.column);
    print_tab_zone();
    SCOPED_TRACE(::testing::Message() << "from column " << c.column);
    expect_cursor(c.row_after, c.column_after);
    for (int col = c.column; col < c.column_after; ++col) expect_filled(13, col, opaque_black);
  }
}

TEST_F(Console, BundleNamesFillElevenZonesToARow) {
  fill_screen(0xFF808080u);
  locate_cursor(13, 1);
  print_names_as_the_list_does(12);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(::testing::Message() << "name " << i + 1);
    expect_cell(13, 1 + 14 * i, 'b');
    expect_cell(13, 8 + 14 * i, 'k');
    expect_filled(13, 9 + 14 * i, opaque_black);
  }
  expect_filled(13, 160, opaque_black);  // the blanks after the eleventh run to the row's end
  expect_cell(14, 1, 'b');
  expect_cell(14, 3, '2');
  expect_cursor(14, 15);
  expect_filled(14, 15, 0xFF808080u);
}

// Eleven names fill the row exactly: the list's closing line end puts the prompt right below.
TEST_F(Console, ElevenNamesAndTheListsLineEndLeaveNoEmptyRow) {
  locate_cursor(13, 1);
  print_names_as_the_list_does(11);
  print_line("");
  expect_cursor(14, 1);
}

TEST_F(Console, ANameOfFourteenOrMoreCharactersSpansZones) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"thirteen_char", 15},            // 13 characters end in column 13: the next zone is 15
      {"fourteen_chars", 29},           // ends in column 14, cursor at 15: at least one blank
      {"a_much_longer_name.zelk", 29},  // 23 characters
      {std::string(28, 'x'), 43},
  };
  for (const auto& c : cases) {
    locate_cursor(13, 1);
    print_string(c.first, false);
    print_tab_zone();
    EXPECT_EQ(cursor_column(), c.second) << c.first;
    EXPECT_EQ(cursor_row(), 13) << c.first;
  }
  // A name that ends exactly in column 160 leaves the cursor past it; the zone advance then
  // starts a new row.
  locate_cursor(20, 141);
  const std::string twenty(20, 'z');
  wrap_before_print(twenty);
  print_string(twenty, false);
  expect_cursor(20, 161);
  print_tab_zone();
  expect_cursor(21, 15);
}

TEST_F(Console, ALineEndBelowRow55ScrollsRowsOneTo55) {
  for (int row = 1; row <= 56; ++row) {
    locate_cursor(row, 1);
    print_string(std::string(1, static_cast<char>('!' + row)), false);
  }
  locate_cursor(55, 10);
  print_string("s", true);
  expect_cursor(55, 1);
  for (int row = 1; row <= 53; ++row) expect_cell(row, 1, static_cast<unsigned char>('!' + row + 1));
  expect_cell(54, 1, '!' + 55);
  expect_cell(54, 10, 's');
  for (int col = 1; col <= 160; ++col) expect_filled(55, col, opaque_black);
  expect_cell(56, 1, '!' + 56);  // the last row stays where it is
}

TEST_F(Console, ScrollingMovesTheDrawnPixelsWithTheText) {
  draw_line_box(100, 40, 101, 41, 0xFF00FF00u);
  locate_cursor(55, 1);
  print_string("", true);
  EXPECT_TRUE(pixel_is(100, 24, 0xFF00FF00u));
  EXPECT_TRUE(pixel_is(101, 25, 0xFF00FF00u));
  EXPECT_TRUE(pixel_is(100, 40, opaque_black));
}

TEST_F(Console, RowFiftySixIsPrintedOnAndItsLineEndScrollsLikeRow55) {
  locate_cursor(54, 1);
  print_string("k", false);
  locate_cursor(56, 1);
  print_string("L", true);
  expect_cell(56, 1, 'L');
  expect_cell(53, 1, 'k');
  expect_cursor(55, 1);
  locate_cursor(56, 160);
  print_string("M", false);
  expect_cell(56, 160, 'M');
  expect_cursor(56, 161);
  print_string("N", false);  // wraps: the text window scrolls and N starts its bottom row
  expect_cell(55, 1, 'N');
  expect_cursor(55, 2);
}

TEST_F(Console, ControlBytesMoveTheCursorAndPaintNoCell) {
  struct Case {
    std::string text;
    int row, column;
    int row_after, column_after;
  };
  const std::vector<Case> cases = {
      {"\n", 5, 7, 6, 1},       {"\r", 5, 7, 6, 1},     {"\r\n", 5, 7, 7, 1}, {"\x0B", 5, 7, 1, 1},
      {"\x1C", 5, 7, 5, 8},     {"\x1D", 5, 7, 5, 6},   {"\x1E", 5, 7, 4, 7}, {"\x1F", 5, 7, 6, 7},
      {"\x1C", 5, 160, 5, 160}, {"\x1D", 5, 1, 5, 1},   {"\x1E", 1, 7, 1, 7}, {"\x1F", 55, 7, 55, 7},
      {"\x1E", 56, 7, 55, 7},   {"\x1F", 56, 7, 56, 7},
  };
  for (const Case& c : cases) {
    fill_screen(0xFF445566u);
    locate_cursor(c.row, c.column);
    print_string(c.text, false);
    SCOPED_TRACE(::testing::Message()
                 << "byte " << int(c.text[0]) << " from " << c.row << "," << c.column);
    expect_cursor(c.row_after, c.column_after);
    EXPECT_TRUE(pixel_is(0, 0, 0xFF445566u));
    for (const uint32_t p : screen_image()->pixels) ASSERT_EQ(p, 0xFF445566u);
  }
}

TEST_F(Console, ByteTwelveClearsTheScreen) {
  fill_screen(0xFF445566u);
  locate_cursor(30, 30);
  print_string(
      "ab\x0C"
      "c",
      false);
  expect_cell(1, 1, 'c');
  expect_cursor(1, 2);
  EXPECT_TRUE(pixel_is(30 * 8, 29 * 16, opaque_black));
}

TEST_F(Console, ByteNinePrintsBlanksToTheNextEighthColumn) {
  struct Case {
    int column, row_after, column_after;
  };
  const std::vector<Case> cases = {{1, 10, 9},     {5, 10, 9},     {9, 10, 17},
                                   {152, 10, 153}, {153, 10, 161}, {160, 10, 161}};
  for (const Case& c : cases) {
    fill_screen(0xFF445566u);
    locate_cursor(10, c.column);
    print_string("\t", false);
    SCOPED_TRACE(::testing::Message() << "from column " << c.column);
    expect_cursor(c.row_after, c.column_after);
    for (int col = c.column; col < c.column_after; ++col) expect_filled(10, col, opaque_black);
    if (c.column_after <= 160) expect_filled(10, c.column_after, 0xFF445566u);
    expect_filled(11, 1, 0xFF445566u);
  }
}

TEST_F(Console, ByteSevenPausesAQuarterSecond) {
  fill_screen(0xFF445566u);
  locate_cursor(2, 2);
  const auto before = std::chrono::steady_clock::now();
  print_string("\x07", false);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
  expect_cursor(2, 2);
  EXPECT_TRUE(pixel_is(8, 16, 0xFF445566u));
}

TEST_F(Console, OtherLowBytesArePrintedAsGlyphs) {
  print_string(std::string("\x01\x08\x1B\xDB", 4), false);
  expect_cell(1, 1, 1);
  expect_cell(1, 2, 8);
  expect_cell(1, 3, 27);
  expect_filled(1, 4, white);
}

TEST_F(Console, PrintingDoesNothingWhileAnErrorIsPendingOrWithoutAScreen) {
  locate_cursor(3, 3);
  raise_error(error_invalid_handle);
  print_line("hidden");
  print_tab_zone();
  locate_cursor(9, 9);
  set_color(0xFFFF0000u);
  clear_pending_error();
  expect_cursor(3, 3);
  for (const uint32_t p : screen_image()->pixels) ASSERT_EQ(p, opaque_black);
  print_string("w", false);
  expect_cell(3, 3, 'w', white);

  free_image(screen_handle);
  print_line("nowhere");
  print_tab_zone();
  EXPECT_FALSE(error_pending());
}

// A new test host puts the console back as at start: cursor at row 1, column 1, in white.
TEST_F(Console, ANewTestHostRestoresTheCursorAndColour) {
  locate_cursor(30, 40);
  set_color(0xFFFF0000u);
  install_test_host();
  set_screen(new_image(1280, 900, 32));
  expect_cursor(1, 1);
  print_string("w", false);
  expect_cell(1, 1, 'w', white);
}

TEST_F(Console, ACursorLeftBeyondASmallerScreenIsBroughtInside) {
  locate_cursor(56, 160);
  set_screen(new_image(80, 48, 32));  // 10 columns by 3 rows
  clear_screen();
  locate_cursor(56, 160);
  print_string("q", false);
  expect_cell(1, 1, 'q');
  locate_cursor(3, 10);
  set_screen(screen_handle);
  print_string("r", false);
  expect_cell(3, 10, 'r');
  set_screen(new_image(40, 32, 32));  // 5 columns by 2 rows
  print_string("s", false);
  expect_cell(2, 5, 's');
}

}  // namespace
