// The status panel: every text at its place and in its colour at the pulse's middle and
// extremes, the widest offsets, the three alignment texts, a selection outside the grid and
// lines that wrap pushing the later ones down.
#include <gtest/gtest.h>

#include <string>

#include "routines.h"
#include "screen_support.h"
#include "text_cells.h"
#include "tile_grid.h"

namespace {

// Packs the channels with alpha in the top byte, then red, green and blue; argb(192, 192, 200)
// gives 0xFFC0C0C8, the colour of the plain lines at pulse 0.
constexpr uint32_t argb(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}

// A 3 x 2 grid with cell (2, 1) selected and named, offsets 3 and -2, a 64 x 96 zoomed size and
// bundle "forest"; header fields 5 and 6 supply the totals printed after the slash in the
// selection lines.
class StatusPanelTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ed.screen_width = 1280;
    ed.screen_height = 900;
    ed.tiles_across = 3;
    ed.tiles_down = 2;
    ed.header_field_5 = "3";
    ed.header_field_6 = "2";
    create_grid(ed.grid, 3, 2);
    set_tile_name(ed.grid, 2, 1, "wall_top");
    ed.selected_x = 2;
    ed.selected_y = 1;
    ed.zoomed_width = 64;
    ed.zoomed_height = 96;
    ed.shown_offset_x = 3;
    ed.shown_offset_y = -2;
    ed.bundle_name = "forest";
  }
  Editor ed;
};

// The cases fit S = 200 + 40 x pulse and A = 64 + 64 x |pulse|, so pulse 0.3125 gives S 212.5 and
// A 84.
TEST_F(StatusPanelTest, PrintsEveryTextInItsPlaceAndPulsingColour) {
  struct Case {
    double pulse;
    uint32_t shade;         // S
    uint32_t heading_blue;  // S + 30, clamped
    uint32_t hint_grey;     // white at alpha A over black
  };
  const std::vector<Case> cases = {
      {0, 200, 230, 64},                               // A 64: 255 x 64 / 255
      {1, 240, 255, 127},                              // A 128 takes the average of 255 and 0
      {-1, 160, 190, 127},    {0.0125, 200, 230, 65},  // 200.5 goes to the even 200; A is 64.8
      {0.3125, 212, 242, 84},                          // 212.5 goes to 212; A 84
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pulse " + std::to_string(c.pulse));
    // Each pulse draws on a cleared screen, so no text from the previous case can satisfy these
    // checks.
    clear_screen();
    ed.pulse = c.pulse;
    draw_status_panel(ed);
    const uint32_t heading = argb(192, 192, c.heading_blue);
    const uint32_t lines = argb(192, 192, c.shade);
    expect_text(1, 1, "OFFSET:    X    |    Y", heading);
    expect_text(2, 11, " 3 ", heading);
    expect_text(2, 21, "-2 ", heading);
    expect_text(1, 75, "ALIGN: MIDDLE        ", argb(192, c.shade, 192));
    expect_text(2, 71, "Press <space> to change", argb(c.hint_grey, c.hint_grey, c.hint_grey));
    expect_text(5, 1, "Selection X:  2/3", lines);
    expect_text(6, 1, "Selection Y:  1/2", lines);
    expect_text(7, 1, "Tile number:  wall_top", lines);
    expect_text(8, 14, " 64x96", argb(c.shade, 0, 0));
    expect_text(9, 1, "FILE: forest", lines);
    // The blank checks cover the gaps between texts, so a text drawn too long or at a shifted
    // column fails here.
    EXPECT_TRUE(row_is_blank(1, 23, 74));
    EXPECT_TRUE(row_is_blank(1, 96));
    EXPECT_TRUE(row_is_blank(2, 1, 10));
    EXPECT_TRUE(row_is_blank(2, 14, 20));
    EXPECT_TRUE(row_is_blank(2, 24, 70));
    EXPECT_TRUE(row_is_blank(2, 94));
    EXPECT_TRUE(row_is_blank(3));
    EXPECT_TRUE(row_is_blank(4));
    EXPECT_TRUE(row_is_blank(8, 1, 13));
    EXPECT_TRUE(row_is_blank(10));
  }
  // No case may raise a message box.
  EXPECT_TRUE(host->boxes.empty());
}

// "-32768 " is seven columns, so from column 11 it ends at 17, leaving columns 18 to 20 empty
// before the Y offset at column 21.
TEST_F(StatusPanelTest, TheWidestOffsetsNeverTouch) {
  ed.shown_offset_x = -32768;
  ed.shown_offset_y = -32768;
  draw_status_panel(ed);
  const uint32_t heading = argb(192, 192, 230);
  expect_text(2, 11, "-32768 ", heading);
  expect_text(2, 21, "-32768 ", heading);
  EXPECT_TRUE(row_is_blank(2, 18, 20));
}

TEST_F(StatusPanelTest, EveryAlignmentTextCoversColumns75To95) {
  const std::vector<std::string> texts = {"ALIGN: MIDDLE        ", "ALIGN: BOTTOM        ",
                                          "ALIGN: BOTTOM RIGHT  "};
  // The mode indexes the texts; each is padded to 21 characters so it always covers columns 75 to
  // 95, and at pulse 0 its green is 200.
  for (int16_t mode = 0; mode < 3; ++mode) {
    clear_screen();
    ed.align_mode = mode;
    draw_status_panel(ed);
    expect_text(1, 75, texts[mode], argb(192, 200, 192));
    EXPECT_TRUE(row_is_blank(1, 96));
  }
}

// Column 5 lies beyond the three grid columns, so reading the name reports error 9 once, prints an
// empty name, and the later lines still follow.
TEST_F(StatusPanelTest, ASelectionOutsideTheGridReportsOnceAndShowsTheEmptyName) {
  ed.selected_x = 5;
  draw_status_panel(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>{9});
  expect_text(7, 1, "Tile number:  ", argb(192, 192, 200));
  EXPECT_TRUE(row_is_blank(7, 15, 160));
  expect_text(9, 1, "FILE: forest", argb(192, 192, 200));
}

// The total is printed as the header text stands, so "03" keeps its zero.
TEST_F(StatusPanelTest, ShowsTheGridSizeAsTheHeaderWritesIt) {
  ed.header_field_5 = "03";
  draw_status_panel(ed);
  expect_text(5, 1, "Selection X:  2/03", argb(192, 192, 200));
}

// Rows are 160 columns wide: "Selection X:  2/" (16) and 160 sevens make 176, leaving 16 for row
// 6; "FILE: " and 200 b's make 206, leaving 46 for row 10.
TEST_F(StatusPanelTest, AWrappedLinePushesTheLaterLinesDown) {
  ed.header_field_5 = std::string(160, '7');  // the selection X line takes rows 5 and 6
  ed.bundle_name = std::string(200, 'b');     // the bundle line runs on into row 10
  draw_status_panel(ed);
  const uint32_t lines = argb(192, 192, 200);
  expect_text(5, 1, "Selection X:  2/777", lines);
  expect_text(6, 1, std::string(16, '7'), lines);
  EXPECT_TRUE(row_is_blank(6, 17));
  expect_text(7, 1, "Selection Y:  1/2", lines);
  expect_text(8, 1, "Tile number:  ", lines);
  expect_text(8, 14, " 64x96", argb(200, 0, 0));  // the size stands at row 8 whatever came before
  expect_text(9, 1, "FILE: " + std::string(154, 'b'), lines);
  expect_text(10, 1, std::string(46, 'b'), lines);
  EXPECT_TRUE(row_is_blank(10, 47));
}

// 16 + 144 = 160 fills row 5 exactly, and the next line starts on row 6 with no empty row between
// them.
TEST_F(StatusPanelTest, ALineThatFillsItsRowExactlyLeavesNoEmptyRow) {
  ed.header_field_5 = std::string(144, '7');  // "Selection X:  2/" and 144 digits: 160 columns
  draw_status_panel(ed);
  const uint32_t lines = argb(192, 192, 200);
  expect_text(5, 145, "7777777777777777", lines);
  expect_text(6, 1, "Selection Y:  1/2", lines);
  expect_text(7, 1, "Tile number:  ", lines);
  expect_text(8, 14, " 64x96", argb(200, 0, 0));
  expect_text(9, 1, "FILE: ", lines);
}

// Zero sizes, as a failed load leaves them, print as " 0x0".
TEST_F(StatusPanelTest, AFailedPictureShowsItsSizeAsZeros) {
  ed.zoomed_width = 0;
  ed.zoomed_height = 0;
  draw_status_panel(ed);
  expect_text(8, 14, " 0x0", argb(200, 0, 0));
}

}  // namespace
