// Start-up and the editing loop: the prompt answered from the key queue until a bundle
// exists, the offset file written only when missing, the first frames handed over, a stop at
// the prompt, pictures and bundles that fail, and the reload every 100th pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "display.h"
#include "editor_fixture.h"
#include "errors.h"
#include "keyboard.h"
#include "routines.h"
#include "step_requests.h"
#include "text_cells.h"

namespace {

constexpr uint32_t tile_colour = 0xFF00C000u;

const std::string cave_bundle =
    "TILEDATA_START\r\n"
    "0,0,0,0,2,1\r\n"
    "even,odd\r\n";

class StartUpTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    write_whole_file("tiles/cave.zelk", cave_bundle);
    write_picture("tiles/even.png", 32, 32, tile_colour);
    write_picture("tiles/odd.png", 33, 17, tile_colour);
    write_picture("writetile.png", 40, 20, 0xFFFF0000u);
    host->keep_last_frame = false;
    // The start-up screen is the last one shown by the automatic display; the first frame
    // handed over once it is off is the one the first pass drew, and the run ends there.
    host->on_present = [this](const Image& frame) {
      if (auto_display_on()) {
        start_up_screen = frame;
        return;
      }
      first_frame = frame;
      request_stop();
    };
  }
  // Types the first answer into the key queue, one key each with Enter after it, and each
  // later one when the prompt waits again; with no answer left the window is closed.
  void type_answers(const std::vector<std::string>& answers) {
    pending_answers.assign(answers.begin(), answers.end());
    type_next_answer();
    host->on_idle = [this] { type_next_answer(); };
  }
  void type_next_answer() {
    if (pending_answers.empty()) {
      request_stop();
      return;
    }
    for (char c : pending_answers.front() + "\r") inject_key(std::string(1, c));
    pending_answers.pop_front();
  }
  bool start() {
    return runs_until_stop([this] { start_editor(ed); });
  }
  static uint32_t at(const Image& frame, int x, int y) {
    return frame.pixels[std::size_t(y) * frame.width + x];
  }

  Image start_up_screen, first_frame;
  std::deque<std::string> pending_answers;
};

TEST_F(StartUpTest, AWrongNameBringsThePromptBackAndARightOneStartsTheLoop) {
  type_answers({"nope", "cave.zelk", "cave"});
  EXPECT_TRUE(start());
  EXPECT_EQ(host->title, "Tarnwick");
  EXPECT_EQ(ed.bundle_name, "cave");
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(ed.selected_x, 1);
  EXPECT_EQ(ed.selected_y, 1);
  EXPECT_EQ(ed.frame_counter, 1);
  // The screen start-up left: the list and the prompt with the accepted answer only.
  ASSERT_EQ(start_up_screen.width, 1280);
  *screen_image() = start_up_screen;
  expect_text(10, 1, "FILES", opaque_white);
  expect_text(13, 1, "cave.zelk", opaque_white);
  expect_text(14, 1, "Operate on file?: cave ", opaque_white);
  // The first drawn frame: the 32 x 32 tile of cell (1, 1) over columns 608 to 671 and rows
  // 419 to 482, the centre lines over it.
  ASSERT_EQ(first_frame.width, 1280);
  EXPECT_EQ(at(first_frame, 608, 419), tile_colour);
  EXPECT_EQ(at(first_frame, 671, 482), tile_colour);
  EXPECT_EQ(at(first_frame, 607, 419), opaque_black);
  EXPECT_EQ(at(first_frame, 608, 418), opaque_black);
  EXPECT_EQ(at(first_frame, 672, 482), opaque_black);
  EXPECT_EQ(at(first_frame, 671, 483), opaque_black);
  EXPECT_EQ(at(first_frame, 20, 800), 0xFFFF0000u);  // the corner picture
}

TEST_F(StartUpTest, WritesAMissingOffsetFileWithEveryOffsetZero) {
  type_answers({"cave"});
  start();
  const std::string file = read_whole_file("tiles/cave.ofst");
  EXPECT_EQ(file.substr(0, 7), " 0, 0,t");
  EXPECT_EQ(file.find(" 0, 0,t", 1), file.find("\r\n") + 2);  // two lines, both zeros
  EXPECT_EQ(file.size(), file.rfind("\r\n") + 2);
}

TEST_F(StartUpTest, AnExistingOffsetFileIsNeitherReadNorChanged) {
  const std::string offsets = " 3,-2,a\r\n 4, 5,b\r\n";
  write_whole_file("tiles/cave.ofst", offsets);
  type_answers({"cave"});
  start();
  EXPECT_EQ(tile_offset(ed.grid, 1, 1, 1), 0);
  EXPECT_EQ(tile_offset(ed.grid, 2, 1, 2), 0);
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), offsets);
}

// A missing offset file that cannot be written (a folder of its name) is reported once, by
// its open, and the editing loop starts.
TEST_F(StartUpTest, AnOffsetFileThatCannotBeWrittenIsReportedOnce) {
  std::filesystem::create_directory("tiles/cave.ofst");
  type_answers({"cave"});
  EXPECT_TRUE(start());
  EXPECT_EQ(host->error_numbers(), std::vector<int>{70});
  EXPECT_TRUE(std::filesystem::is_directory("tiles/cave.ofst"));
  EXPECT_EQ(first_frame.width, 1280);  // the editing loop ran
}

TEST_F(StartUpTest, AStopAtThePromptReadsAndWritesNothing) {
  type_answers({"nope"});  // then the window is closed while the answer is awaited
  EXPECT_TRUE(start());
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(ed.tiles_across, 0);
  EXPECT_FALSE(std::filesystem::exists("tiles/cave.ofst"));
  EXPECT_FALSE(std::filesystem::exists("tiles/nope.ofst"));
}

TEST_F(StartUpTest, AMissingCornerPictureIsReportedTwiceAtStartAndOnEveryPass) {
  std::filesystem::remove("writetile.png");
  type_answers({"cave"});
  start();
  EXPECT_EQ(ed.corner_image, -1);
  EXPECT_EQ(ed.corner_width, 0);
  EXPECT_EQ(host->error_numbers(), (std::vector<int>{258, 258, 258}));  // the third: pass 1
}

// A bundle that exists but cannot be read: its failure is reported once and the prompt comes
// again, the list printed anew; nothing is written for it, and the next name starts the loop.
TEST_F(StartUpTest, ABundleThatCannotBeReadIsReportedOnceAndThePromptComesAgain) {
  std::filesystem::create_symlink("/proc/self/mem", "tiles/broken.zelk");
  type_answers({"broken", "cave"});
  EXPECT_TRUE(start());
  EXPECT_EQ(host->error_numbers(), std::vector<int>{75});
  EXPECT_FALSE(std::filesystem::exists("tiles/broken.ofst"));
  EXPECT_EQ(ed.bundle_name, "cave");
  EXPECT_EQ(ed.tiles_across, 2);
  EXPECT_EQ(ed.tiles_down, 1);
  *screen_image() = start_up_screen;
  expect_text(10, 1, "FILES", opaque_white);
  const bool cave_first = cell_shows(13, 1, 'c', opaque_white);  // in the folder's own order
  expect_text(13, cave_first ? 1 : 15, "cave.zelk", opaque_white);
  expect_text(13, cave_first ? 15 : 1, "broken.zelk", opaque_white);
  expect_text(14, 1, "Operate on file?: cave ", opaque_white);
  EXPECT_EQ(first_frame.width, 1280);  // the editing loop ran
}

// Without any input the selected tile is read from its file again in passes 100 and 200 only:
// a picture replaced on disk shows from the next of those passes.
TEST_F(StartUpTest, TwoHundredPassesWithoutInputReloadTheTileTwice) {
  host->on_present = nullptr;
  set_auto_display(false);
  make_grid(1, 1, "even");
  ed.selected_x = 1;
  ed.selected_y = 1;
  load_corner_picture(ed);
  load_selected_tile(ed);
  for (int pass = 1; pass <= 200; ++pass) {
    if (pass == 50) write_picture("tiles/even.png", 3, 3, tile_colour);
    if (pass == 150) write_picture("tiles/even.png", 4, 4, tile_colour);
    run_pass(ed);
    const double expected = pass < 100 ? 64 : pass < 200 ? 6 : 8;
    ASSERT_EQ(ed.zoomed_width, expected) << "pass " << pass;
    ASSERT_EQ(ed.frame_counter, pass % 100) << "pass " << pass;
  }
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(host->frames_presented, 200);
}

}  // namespace
