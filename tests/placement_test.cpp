// The placement of the selected tile: the worked table for both parities, all three modes,
// header corrections and offsets; a picture that fails to load; one picture held at a time.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "routines.h"

namespace {

class PlacementTest : public EditorFixture {
 protected:
  using Values = std::array<int16_t, 4>;
  void SetUp() override {
    EditorFixture::SetUp();
    write_picture("tiles/even.png", 32, 32, 0xFF00FF00u);
    write_picture("tiles/odd.png", 33, 17, 0xFF0000FFu);
    ed.selected_x = 2;
    ed.selected_y = 1;
  }
  void place(const std::string& name, Values hv, int16_t offset_x, int16_t offset_y, int16_t mode) {
    make_grid(2, 1, name);
    for (int i = 0; i < 4; ++i) ed.header_values[i + 1] = hv[i];
    set_tile_offset(ed.grid, 2, 1, 1, offset_x);
    set_tile_offset(ed.grid, 2, 1, 2, offset_y);
    ed.align_mode = mode;
    load_selected_tile(ed);
  }
};

TEST_F(PlacementTest, TheWorkedTable) {
  struct Case {
    std::array<int16_t, 4> header_values;
    const char* picture;
    int16_t offset_x, offset_y, mode;
    TileRect rect;
  };
  const std::array<int16_t, 4> zero{0, 0, 0, 0}, set{10, 20, 30, 40};
  const std::vector<Case> cases = {
      {zero, "even", 0, 0, 0, {607, 418, 671, 482}},   {zero, "even", 0, 0, 1, {607, 535, 671, 599}},
      {zero, "even", 0, 0, 2, {1215, 835, 1279, 899}}, {zero, "odd", 0, 0, 0, {605, 432, 671, 466}},
      {zero, "odd", 0, 0, 1, {605, 565, 671, 599}},    {zero, "odd", 0, 0, 2, {1213, 865, 1279, 899}},
      {set, "even", 0, 0, 0, {617, 438, 681, 502}},    {set, "even", 0, 0, 1, {617, 555, 681, 619}},
      {set, "even", 0, 0, 2, {1215, 835, 1279, 899}},  {set, "even", 3, -2, 0, {623, 434, 687, 498}},
      {set, "even", 3, -2, 1, {623, 551, 687, 615}},   {set, "even", 3, -2, 2, {1221, 831, 1285, 895}},
      {set, "odd", 0, 0, 0, {635, 472, 701, 506}},     {set, "odd", 0, 0, 1, {635, 605, 701, 639}},
      {set, "odd", 0, 0, 2, {1213, 865, 1279, 899}},   {set, "odd", 3, -2, 0, {641, 468, 707, 502}},
      {set, "odd", 3, -2, 1, {641, 601, 707, 635}},    {set, "odd", 3, -2, 2, {1219, 861, 1285, 895}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " mode " + std::to_string(c.mode) + " offsets " +
                 std::to_string(c.offset_x) + ", " + std::to_string(c.offset_y) + " header " +
                 std::to_string(c.header_values[0]));
    place(c.picture, c.header_values, c.offset_x, c.offset_y, c.mode);
    EXPECT_EQ(ed.tile_rect, c.rect);
    const bool even = std::string(c.picture) == "even";
    EXPECT_EQ(ed.zoomed_width, even ? 64 : 66);
    EXPECT_EQ(ed.zoomed_height, even ? 64 : 34);
    EXPECT_EQ(ed.shown_offset_x, c.offset_x);
    EXPECT_EQ(ed.shown_offset_y, c.offset_y);
    EXPECT_NE(image_of(ed.tile_image), nullptr);
  }
  EXPECT_TRUE(host->boxes.empty());
}

// A failed load: five "Invalid handle" reports, zero sizes, the odd-size anchors, and top and
// bottom one row higher in every mode, because each failed test counts as true.
TEST_F(PlacementTest, APictureThatFailsToLoad) {
  const std::vector<std::pair<int16_t, TileRect>> cases = {
      {0, {674, 484, 674, 484}},
      {1, {674, 634, 674, 634}},
      {2, {1285, 894, 1285, 894}},
  };
  for (const auto& [mode, rect] : cases) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    host->boxes.clear();
    place("missing", {10, 20, 30, 40}, 3, -2, mode);
    EXPECT_EQ(host->error_numbers(), std::vector<int>(5, 258));
    EXPECT_EQ(ed.tile_image, -1);
    EXPECT_EQ(ed.zoomed_width, 0);
    EXPECT_EQ(ed.zoomed_height, 0);
    EXPECT_EQ(ed.tile_rect, rect);
  }
}

TEST_F(PlacementTest, HoldsOnePictureAndReadsItsFileAnewEveryRun) {
  place("even", {0, 0, 0, 0}, 0, 0, 0);
  const int16_t first = ed.tile_image;
  write_picture("tiles/even.png", 3, 2, 0xFFFFFFFFu);
  load_selected_tile(ed);
  EXPECT_EQ(ed.zoomed_width, 6);
  EXPECT_EQ(ed.zoomed_height, 4);
  // Each run releases the picture before loading the next, so the picture table hands the
  // same handle out again instead of growing.
  for (int run = 0; run < 3; ++run) load_selected_tile(ed);
  EXPECT_EQ(ed.tile_image, first);
  EXPECT_EQ(image_of(ed.tile_image)->width, 3);
}

TEST_F(PlacementTest, SmallPicturesAndLargeOffsets) {
  write_picture("tiles/dot.png", 1, 1, 0xFFFFFFFFu);
  place("dot", {10, 20, 30, 40}, 0, 0, 0);  // a 1 x 1 picture takes the odd-size corrections
  EXPECT_EQ(ed.tile_rect, (TileRect{667, 488, 669, 490}));
  place("even", {0, 0, 0, 0}, -32768, 32767, 0);  // doubled in 32 bits, without wrapping
  EXPECT_EQ(ed.tile_rect, (TileRect{607 - 65536, 418 + 65534, 671 - 65536, 482 + 65534}));
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(PlacementTest, ASelectionOutsideTheGridReadsIndexZero) {
  make_grid(0, 0, "");
  ed.selected_x = 1;
  ed.selected_y = 1;
  load_selected_tile(ed);
  // The name and both offsets: error 9; the picture "tiles/.png" does not exist: five 258.
  EXPECT_EQ(host->error_numbers(), (std::vector<int>{9, 258, 258, 9, 9, 258, 258, 258}));
  EXPECT_EQ(ed.shown_offset_x, 0);
}

}  // namespace
