// The save and load dialogues in the real window: F2 after a mouse drag and a few key edits
// writes both files byte for byte, F3 reads them back and the tile stands where its offsets
// say, and a name at F3 that names no bundle ends the dialogue without a report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "editor_checks.h"
#include "harness.h"
#include "whole_file.h"

namespace {

using e2e::no_error_box;
using e2e::png;
using e2e::ProgramRun;
using e2e::Screenshot;
using e2e::shows;

constexpr uint32_t red = 0xFF0000u;
// The bundle as a person may have written it, and as the save writes it again.
const std::string cave_bundle =
    "cave, first try\r\nTILEDATA_START\r\n 0, 0,0 ,0\r\n2,1\r\nred\r\nblue\r\n";
const std::string saved_bundle = "TILEDATA_START\r\n0,0,0,0,2,1\r\nred,blue\r\n";

std::map<std::string, std::string> cave_files() {
  return {{"cave.zelk", cave_bundle},
          {"red.png", png(4, 4, red)},
          {"blue.png", png(4, 4, 0x0000FFu)},
          {"../writetile.png", png(2, 2, 0x00FF00u)}};
}

class DialoguesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    window = run.find_window("Tarnwick");
    ASSERT_NE(window, 0u) << "no window titled Tarnwick";
    run.focus(window);
    // Keys typed before the window shows its prompt may reach no window at all.
    ASSERT_TRUE(e2e::wait_for_row_text(run, window, "Operate on file?: ")) << "no prompt";
    run.type("cave");
    run.xdotool("key Return");
    ASSERT_TRUE(run.wait_for_size(window, 1280, 900));
    ASSERT_TRUE(wait_for_text(1, 1, "OFFSET:    X    |    Y")) << "no status panel";
  }
  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  bool wait_for_text(int row, int column, const std::string& text) {
    return e2e::wait_for_text(run, window, row, column, text);
  }
  bool wait_for_dialogue(const std::string& message) {
    return e2e::wait_for_dialogue(run, window, message);
  }
  // The panel's offsets of the selected cell, X from column 11 and Y from column 21.
  bool wait_for_offsets(const std::string& x, const std::string& y) {
    Screenshot last;
    return run.wait_for_screen(
        window,
        [&](const Screenshot& s) { return shows(s, 2, 11, x + " ") && shows(s, 2, 21, y + " "); }, last);
  }
  std::string tile_file(const std::string& name) const {
    return read_whole_file(run.folder() + "/tiles/" + name);
  }
  void key(const std::string& name) { run.xdotool("key " + name); }
  void drag_pointer(int x, int y) {
    run.xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                std::to_string(y));
  }

  ProgramRun run{TW_TARNWICK, cave_files()};
  unsigned long window = 0;
};

const std::string saved_offsets =
    " 131,-94,tilefromtexture red { file \"/tiles/red.png\" xoffset-131 yoffset  94 }\r\n"
    "-1,-1,tilefromtexture blue { file \"/tiles/blue.png\" xoffset 1 yoffset  1 }\r\n";

TEST_F(DialoguesE2E, SaveWritesBothFilesAndLoadBringsTheOffsetsBack) {
  // A drag on cell (1, 1) from (700, 400) to (710, 405): twice the start relative to the
  // centre, then one unit per pixel moved.
  drag_pointer(700, 400);
  run.xdotool("mousedown 1");
  ASSERT_TRUE(wait_for_offsets(" 120", "-100"));
  drag_pointer(710, 405);
  ASSERT_TRUE(wait_for_offsets(" 130", "-95"));
  run.xdotool("mouseup 1");
  key("6");
  ASSERT_TRUE(wait_for_offsets(" 131", "-95"));
  key("2");
  ASSERT_TRUE(wait_for_offsets(" 131", "-94"));
  key("Right");
  ASSERT_TRUE(wait_for_text(5, 1, "Selection X:  2/2"));
  key("4");
  key("8");
  ASSERT_TRUE(wait_for_offsets("-1", "-1"));

  key("F2");
  ASSERT_TRUE(wait_for_dialogue("SAVE FILE  ... leave empty to keep using cave"));
  key("Return");
  ASSERT_TRUE(e2e::wait_until([&] { return tile_file("cave.ofst") == saved_offsets; }))
      << tile_file("cave.ofst");
  EXPECT_EQ(tile_file("cave.zelk"), saved_bundle);

  // Back to cell (1, 1), put it on its anchor, and read the files again.
  key("Left");
  key("5");
  ASSERT_TRUE(wait_for_offsets(" 0", " 0"));
  key("F3");
  ASSERT_TRUE(wait_for_dialogue("LOAD FILE  ... leave empty to reload cave"));
  key("Return");
  ASSERT_TRUE(wait_for_offsets(" 131", "-94"));
  // The 4 x 4 picture doubled, in the middle mode with header values 0: columns 640 - 4 + 262
  // on, rows 451 - 4 - 188 on, 8 pixels each way.
  Screenshot shot;
  const bool placed = run.wait_for_screen(
      window,
      [](const Screenshot& s) {
        return s.at(898, 259) == red && s.at(905, 266) == red && s.at(897, 259) != red &&
               s.at(898, 258) != red && s.at(906, 266) != red && s.at(905, 267) != red;
      },
      shot);
  EXPECT_TRUE(placed);
  EXPECT_TRUE(no_error_box());
  run.close_window(window);
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(tile_file("cave.ofst"), saved_offsets);
}

TEST_F(DialoguesE2E, ANameThatNamesNoBundleEndsTheLoadWithoutAReport) {
  const std::string offsets_at_start = tile_file("cave.ofst");
  key("F3");
  ASSERT_TRUE(wait_for_dialogue("LOAD FILE  ... leave empty to reload cave"));
  run.type("nosuch");
  key("Return");
  ASSERT_TRUE(wait_for_text(9, 1, "FILE: nosuch"));
  EXPECT_TRUE(no_error_box());
  EXPECT_EQ(tile_file("cave.ofst"), offsets_at_start);
  EXPECT_EQ(tile_file("cave.zelk"), cave_bundle);
  run.close_window(window);
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_EQ(run.folder_contents().find("nosuch"), std::string::npos);
}

}  // namespace
