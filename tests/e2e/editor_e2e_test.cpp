// The tarnwick program in the real window: the bundle list and the prompt, a wrong name
// bringing the prompt back, the tile placed by its header corrections, digit 6 moving it,
// space changing the mode, Esc ending the run with nothing written; and the sample tiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "editor_checks.h"
#include "folder_entries.h"
#include "harness.h"
#include "whole_file.h"

namespace {

using e2e::no_error_box;
using e2e::png;
using e2e::ProgramRun;
using e2e::Screenshot;
using e2e::shows;

constexpr uint32_t red = 0xFF0000u, black = 0;

// True when the red tile covers exactly columns left to right and rows top to bottom: its
// four corner pixels are red and the pixels just outside them are black.
bool tile_covers(const Screenshot& s, int left, int top, int right, int bottom) {
  if (s.width != 1280 || s.height != 900) return false;
  return s.at(left, top) == red && s.at(right, top) == red && s.at(left, bottom) == red &&
         s.at(right, bottom) == red && s.at(left - 1, top) == black && s.at(left, top - 1) == black &&
         s.at(right + 1, bottom) == black && s.at(right, bottom + 1) == black;
}

class EditorE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    window = run->find_window("Tarnwick");
    ASSERT_NE(window, 0u) << "no window titled Tarnwick";
    run->focus(window);
  }
  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  bool wait_for(const std::function<bool(const Screenshot&)>& condition) {
    Screenshot last;
    return run->wait_for_screen(window, condition, last);
  }
  void key(const std::string& name) { run->xdotool("key " + name); }
  void type(const std::string& text) { run->type(text); }

  std::unique_ptr<ProgramRun> run;
  unsigned long window = 0;
};

// A bundle of two cells with the header corrections 10, 20, 30, 40: its first tile is a red
// picture of 32 x 32 pixels.
class CaveE2E : public EditorE2E {
 protected:
  void SetUp() override {
    run = std::make_unique<ProgramRun>(
        TW_TARNWICK, std::map<std::string, std::string>{
                         {"cave.zelk", "TILEDATA_START\r\n10,20,30,40,2,1\r\nred,odd\r\n"},
                         {"red.png", png(32, 32, red)},
                         {"odd.png", png(33, 17, 0x0000FFu)},
                         {"../writetile.png", png(4, 4, 0x00FF00u)}});
    EditorE2E::SetUp();
  }
};

TEST_F(CaveE2E, FromThePromptToEscape) {
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return shows(s, 10, 1, "FILES") && shows(s, 13, 1, "cave.zelk") &&
           shows(s, 14, 1, "Operate on file?: ");
  })) << "no bundle list and prompt";

  // A name that names no bundle: the screen is cleared and the prompt waits again.
  type("nope");
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return shows(s, 14, 1, "Operate on file?: nope"); }));
  key("Return");
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return shows(s, 13, 1, "cave.zelk") && shows(s, 14, 1, "Operate on file?:     ");
  })) << "the prompt did not come back";

  // The tile of cell (1, 1) in the middle mode: columns 618 to 681, rows 439 to 502.
  type("cave");
  key("Return");
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return tile_covers(s, 618, 439, 681, 502); }))
      << "the tile is not where its placement puts it";

  // Digit 6: one picture pixel, two screen pixels to the right.
  key("6");
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return tile_covers(s, 620, 439, 683, 502); }));

  // Space: the bottom mode puts the tile's last row at 599 + 20, and the baseline fades in.
  key("space");
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return tile_covers(s, 620, 556, 683, 619); }));
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return (s.at(100, 600) & 0xFF) > 0 && s.at(100, 599) == black;
  })) << "no baseline";
  EXPECT_TRUE(no_error_box());

  // Esc ends the run at once, and nothing is written: the files stay as start-up left them.
  const std::string files_before = run->folder_contents();
  const std::string bundle_before = read_whole_file(run->folder() + "/tiles/cave.zelk");
  const std::string offsets_before = read_whole_file(run->folder() + "/tiles/cave.ofst");
  key("Escape");
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_EQ(run->folder_contents(), files_before);
  EXPECT_EQ(read_whole_file(run->folder() + "/tiles/cave.zelk"), bundle_before);
  EXPECT_EQ(read_whole_file(run->folder() + "/tiles/cave.ofst"), offsets_before);
}

// Left Alt released while another window has the focus never reaches the program: it forgets
// the held keys when the focus leaves. Then, with Up held, a key press moves no tile (with
// left Alt taken as held, each press would move the tile up one picture pixel).
TEST_F(CaveE2E, AnAltReleasedWhileTheFocusIsElsewhereIsNoLongerHeld) {
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return shows(s, 14, 1, "Operate on file?: "); }));
  type("cave");
  key("Return");
  ASSERT_TRUE(wait_for([](const Screenshot& s) { return tile_covers(s, 618, 439, 681, 502); }));

  run->xdotool("keydown Alt_L");
  // With the focus on the root window, keys go to the window under the pointer: move it off.
  run->xdotool("mousemove 1500 950");
  run->focus(e2e::root_window());
  run->xdotool("keyup Alt_L");
  run->focus(window);
  run->xdotool("keydown Up");  // the grid has one row: Up selects the same cell
  key("6");
  EXPECT_TRUE(wait_for([](const Screenshot& s) {
    return shows(s, 2, 11, " 1 ") && shows(s, 2, 21, " 0 ");
  })) << "the offsets are not X 1, Y 0: the program still takes left Alt as held";
  run->xdotool("keyup Up");
  EXPECT_TRUE(wait_for([](const Screenshot& s) { return tile_covers(s, 620, 439, 683, 502); }));
  EXPECT_TRUE(no_error_box());
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
}

// The sample tiles the build puts beside the program, as scripts/run.sh starts it.
std::map<std::string, std::string> sample_files() {
  std::map<std::string, std::string> files = files_in(std::string(TW_SAMPLES) + "/tiles");
  files["../writetile.png"] = read_whole_file(std::string(TW_SAMPLES) + "/writetile.png");
  return files;
}

TEST(SampleTiles, EveryNameInTheSampleBundlesHasItsPicture) {
  const std::map<std::string, std::string> files = sample_files();
  int bundles = 0;
  for (const auto& [name, contents] : files) {
    if (name.size() < 5 || name.substr(name.size() - 5) != ".zelk") continue;
    ++bundles;
    std::istringstream lines(contents);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "TILEDATA_START\r");
    std::getline(lines, line);  // the header
    for (std::string row; std::getline(lines, row);) {
      std::istringstream names(row.substr(0, row.find('\r')));
      for (std::string tile; std::getline(names, tile, ',');)
        EXPECT_TRUE(files.count(tile + ".png")) << name << " names " << tile << " without a picture";
    }
  }
  EXPECT_GE(bundles, 2);
  EXPECT_TRUE(files.count("../writetile.png"));
}

class SamplesE2E : public EditorE2E {
 protected:
  void SetUp() override {
    run = std::make_unique<ProgramRun>(TW_TARNWICK, sample_files());
    EditorE2E::SetUp();
  }
};

// The dungeon's first tile, a wall of 32 x 32 pixels with the header corrections 0 and 1 for
// even sizes: columns 608 to 671 and rows 420 to 483, its outline dark but not black.
TEST_F(SamplesE2E, TheFirstCommandShowsTheDungeon) {
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return shows(s, 10, 1, "FILES") &&
           (shows(s, 13, 1, "dungeon.zelk") || shows(s, 13, 15, "dungeon.zelk"));
  }));
  type("dungeon");
  key("Return");
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return s.width == 1280 && s.at(608, 420) != black && s.at(671, 483) != black &&
           s.at(607, 420) == black && s.at(608, 419) == black && s.at(672, 483) == black &&
           s.at(671, 484) == black;
  }));
  // Every cell of the grid shows its picture without a report; the last key, 6, moves the tile
  // of cell (2, 1), where the walk ends, so its X offset 1 shows only after every cell's turn.
  for (int step = 0; step < 12; ++step) key(step % 4 == 3 ? "Down" : "Right");
  key("6");
  ASSERT_TRUE(wait_for([](const Screenshot& s) {
    return shows(s, 2, 11, " 1 ") && shows(s, 5, 1, "Selection X:  2/4") &&
           shows(s, 6, 1, "Selection Y:  1/3");
  }));
  EXPECT_TRUE(no_error_box());
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
}

}  // namespace
