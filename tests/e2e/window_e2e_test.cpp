// The real window with the probe program: title and size, the frame read back exactly,
// the key table, held keys, mouse events, the error box (also destroyed from outside), a
// request the X server refuses, the pause and every way to stop.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "folder_entries.h"
#include "font.h"
#include "harness.h"
#include "probe_frame.h"
#include "whole_file.h"

namespace {

using e2e::ProgramRun;
using e2e::Screenshot;

class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    window = run.find_window("Tarnwick");
    ASSERT_NE(window, 0u) << "no window titled Tarnwick";
    ASSERT_TRUE(run.wait_for_size(window, 1280, 900));
    ASSERT_TRUE(run.wait_for_line("ready"));
    run.focus(window);
    contents_at_start = run.folder_contents();
  }

  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  long count_of(const std::string& line) const {
    const std::vector<std::string> lines = run.output_lines();
    return std::count(lines.begin(), lines.end(), line);
  }

  bool wait_for_key_lines(std::size_t count) {
    return e2e::wait_until([&] { return key_lines().size() >= count; });
  }

  // The key lines the probe wrote, in order.
  std::vector<std::string> key_lines() const {
    std::vector<std::string> keys;
    for (const std::string& line : run.output_lines())
      if (line.rfind("key ", 0) == 0) keys.push_back(line);
    return keys;
  }

  void ends_with_status_0_and_writes_nothing() {
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_EQ(run.folder_contents(), contents_at_start);
  }

  ProgramRun run{TW_PROBE, {{"sample.zelk", "kept as it is\r\n"}}};
  unsigned long window = 0;
  std::string contents_at_start;
};

// The first pixel that differs from the probe's frame, as "x, y", or "" when all match.
std::string first_wrong_pixel(const Screenshot& s) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.at(x, y) != (probe_pixel(x, y) & 0xFFFFFF))
        return std::to_string(x) + ", " + std::to_string(y);
  return "";
}

TEST_F(Probe, ShowsTheKnownFrameExactlyInAWindowOfItsSizeFromItsOwnFolder) {
  // The harness starts the program from another folder; it makes its own folder current.
  EXPECT_TRUE(run.wrote_line("folder " + run.folder()));
  Screenshot shot;
  run.wait_for_screen(
      window,
      [](const Screenshot& s) {
        return s.width == 1280 && s.height == 900 && first_wrong_pixel(s).empty();
      },
      shot);
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 900);
  EXPECT_EQ(first_wrong_pixel(shot), "");
  // The corners, worked out by hand: red x & 255, green y & 255, blue (high bits) * 8 + 3.
  EXPECT_EQ(shot.at(0, 0), 0x000003u);
  EXPECT_EQ(shot.at(1279, 0), 0xFF0023u);
  EXPECT_EQ(shot.at(0, 899), 0x0083C3u);
  EXPECT_EQ(shot.at(1279, 899), 0xFF83E3u);
}

struct KeyCase {
  const char* keys;  // as xdotool names them
  const char* line;  // what the probe reports, "" when the press queues nothing
};

TEST_F(Probe, EveryKeyOfTheTableArrivesWithItsCode) {
  const std::vector<KeyCase> table = {
      {"Escape", "key 27"},
      {"shift+Escape", "key 27"},
      {"ctrl+Escape", "key 27"},
      {"alt+Escape", ""},
      {"space", "key 32"},
      {"shift+space", "key 32"},
      {"ctrl+space", "key 32"},
      {"alt+space", ""},
      {"Left", "key 0 75"},
      {"shift+Left", "key 0 75"},
      {"ctrl+Left", "key 0 115"},
      {"alt+Left", "key 0 155"},
      {"Up", "key 0 72"},
      {"shift+Up", "key 0 72"},
      {"ctrl+Up", "key 0 141"},
      {"alt+Up", "key 0 152"},
      {"Right", "key 0 77"},
      {"shift+Right", "key 0 77"},
      {"ctrl+Right", "key 0 116"},
      {"alt+Right", "key 0 157"},
      {"Down", "key 0 80"},
      {"shift+Down", "key 0 80"},
      {"ctrl+Down", "key 0 145"},
      {"alt+Down", "key 0 160"},
      {"F2", "key 0 60"},
      {"shift+F2", "key 0 85"},
      {"ctrl+F2", "key 0 95"},
      {"alt+F2", "key 0 105"},
      {"F3", "key 0 61"},
      {"shift+F3", "key 0 86"},
      {"ctrl+F3", "key 0 96"},
      {"alt+F3", "key 0 106"},
      {"2", "key 50"},
      {"shift+2", "key 50"},
      {"ctrl+2", "key 0 3"},
      {"alt+2", "key 0 121"},
      {"4", "key 52"},
      {"shift+4", "key 52"},
      {"ctrl+4", ""},
      {"alt+4", "key 0 123"},
      {"5", "key 53"},
      {"shift+5", "key 53"},
      {"ctrl+5", ""},
      {"alt+5", "key 0 124"},
      {"6", "key 54"},
      {"shift+6", "key 54"},
      {"ctrl+6", "key 30"},
      {"alt+6", "key 0 125"},
      {"8", "key 56"},
      {"shift+8", "key 56"},
      {"ctrl+8", ""},
      {"alt+8", "key 0 127"},
      {"ctrl+alt+shift+Left", "key 0 155"},
      {"ctrl+shift+2", "key 0 3"},
      {"Shift_L", ""},
      {"Control_L", ""},
      {"a", "key 97"},
      {"shift+a", "key 65"},
      {"ctrl+c", "key 3"},
      {"Return", "key 13"},
      {"BackSpace", "key 8"},
      {"Tab", "key 9"},
      // The keypad with Num Lock off: its keys act as the cursor keys they show.
      {"KP_Left", "key 0 75"},
      {"KP_Up", "key 0 72"},
      {"KP_Right", "key 0 77"},
      {"KP_Down", "key 0 80"},
      {"alt+KP_Left", "key 0 155"},
      {"KP_Home", "key 0 71"},
  };
  std::vector<std::string> expected;
  for (const KeyCase& c : table) {
    run.xdotool(std::string("key ") + c.keys);
    if (*c.line != '\0') expected.push_back(c.line);
    // One at a time, so the queue of 15 never fills: wait for this key's line (or, for a
    // key that queues nothing, for the next key to come through alone).
    if (*c.line == '\0') {
      run.xdotool("key z");
      expected.push_back("key 122");
    }
    ASSERT_TRUE(wait_for_key_lines(expected.size())) << c.keys;
  }
  EXPECT_EQ(key_lines(), expected);
}

TEST_F(Probe, LeftAltAndTheArrowsAreHeldButNotTheRightAlt) {
  run.xdotool("keydown Alt_L keydown Left");
  ASSERT_TRUE(run.wait_for_line("key 0 155"));
  ASSERT_TRUE(run.wait_for_line("held 100308 -1"));
  ASSERT_TRUE(run.wait_for_line("held 19200 -1"));
  run.xdotool("keyup Left keyup Alt_L");
  ASSERT_TRUE(run.wait_for_line("held 19200 0"));
  ASSERT_TRUE(run.wait_for_line("held 100308 0"));
  // The right Alt key gives the Alt codes but is not the left Alt key.
  run.xdotool("keydown 108 key Up keyup 108 key z");
  ASSERT_TRUE(run.wait_for_line("key 122"));
  const std::vector<std::string> keys = key_lines();
  EXPECT_EQ(keys, (std::vector<std::string>{"key 0 155", "key 0 152", "key 122"}));
  EXPECT_EQ(count_of("held 100308 -1"), 1);
}

TEST_F(Probe, ADragArrivesAsMouseEventsWithTheButtonsAfterEach) {
  const std::string w = std::to_string(window);
  run.xdotool("mousemove --window " + w + " 100 200");
  ASSERT_TRUE(run.wait_for_line("mouse 100 200 0 0 0"));
  run.xdotool("mousedown 1");
  ASSERT_TRUE(run.wait_for_line("mouse 100 200 -1 0 0"));
  run.xdotool("mousemove --window " + w + " 150 220");
  ASSERT_TRUE(run.wait_for_line("mouse 150 220 -1 0 0"));
  run.xdotool("mousemove --window " + w + " 1500 950");  // beyond the window: clamped
  ASSERT_TRUE(run.wait_for_line("mouse 1279 899 -1 0 0"));
  run.xdotool("mouseup 1");
  ASSERT_TRUE(run.wait_for_line("mouse 1279 899 0 0 0"));
  run.xdotool("mousemove --window " + w + " 10 20 mousedown 3");
  ASSERT_TRUE(run.wait_for_line("mouse 10 20 0 -1 0"));
  run.xdotool("mouseup 3 mousedown 2");
  ASSERT_TRUE(run.wait_for_line("mouse 10 20 0 0 -1"));
  // The move to (10, 20), the two releases, then a wheel step: each an event without buttons.
  run.xdotool("mouseup 2");
  ASSERT_TRUE(e2e::wait_until([&] { return count_of("mouse 10 20 0 0 0") == 3; }));
  run.xdotool("click 4");
  EXPECT_TRUE(e2e::wait_until([&] { return count_of("mouse 10 20 0 0 0") == 4; }));
}

// True when the text stands in the box at that pixel in our font, black on the box's grey.
bool box_shows(const Screenshot& s, int left, int top, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit) {
        const bool ink = font_8x16[static_cast<unsigned char>(text[i])][row] & (0x80 >> bit);
        if (s.at(left + int(i) * 8 + bit, top + row) != (ink ? 0x000000u : 0xD4D0C8u)) return false;
      }
  return true;
}

TEST_F(Probe, TheErrorBoxIsAnsweredYesWithYAndNoWithNWhichEnds) {
  run.xdotool("key e");
  unsigned long box = run.find_window("Unhandled Error #53");
  ASSERT_NE(box, 0u);
  // Its three lines from 16 pixels in: "Line: <step> (in main module)", the message, the question.
  Screenshot shot;
  EXPECT_TRUE(run.wait_for_screen(
      box,
      [](const Screenshot& s) {
        return s.width >= 256 && box_shows(s, 16, 16, "Line: ") &&
               box_shows(s, 16, 32, "File not found") && box_shows(s, 16, 48, "Continue?");
      },
      shot));
  // While the box is up, keys and clicks in the main window reach no queue.
  run.xdotool("key a mousemove --window " + std::to_string(window) + " 5 5 click 1");
  run.focus(box);
  run.xdotool("key y");
  // The second failing step's box, answered by a click on Yes (the box is 256 x 120 here).
  box = run.find_window("Unhandled Error #62");
  ASSERT_NE(box, 0u);
  run.xdotool("mousemove --window " + std::to_string(box) + " 80 90 click 1");
  ASSERT_TRUE(run.wait_for_line("continued"));
  run.focus(window);
  run.xdotool("key b");
  ASSERT_TRUE(run.wait_for_line("key 98"));
  EXPECT_EQ(key_lines(), (std::vector<std::string>{"key 101", "key 98"}));
  EXPECT_FALSE(run.wrote_line("mouse 5 5 -1 0 0"));
  run.xdotool("key e");
  box = run.find_window("Unhandled Error #53");
  ASSERT_NE(box, 0u);
  run.focus(box);
  run.xdotool("key n");
  ends_with_status_0_and_writes_nothing();
  EXPECT_EQ(count_of("continued"), 1);
}

// Destroyed by another client, the box is answered as when it is closed: No, which ends.
TEST_F(Probe, AnErrorBoxDestroyedByAnotherClientIsAnsweredNo) {
  run.xdotool("key e");
  const unsigned long box = run.find_window("Unhandled Error #53");
  ASSERT_NE(box, 0u);
  run.xdotool("windowclose " + std::to_string(box));
  ends_with_status_0_and_writes_nothing();
  EXPECT_FALSE(run.wrote_line("continued"));
}

// Any refused request but one on a window of ours that is gone ends as a failed display.
TEST_F(Probe, ARefusedRequestEndsWithStatus2AndNamesTheRequestAndTheError) {
  run.xdotool("key x");
  EXPECT_EQ(run.wait_for_exit(), 2);
  EXPECT_EQ(
      run.error_output(),
      "Tarnwick: the display refused a request of the program: BadPixmap (invalid Pixmap parameter), "
      "in request X_FreePixmap (54.0)\n");
  EXPECT_TRUE(run.wrote_line("refused request"));
  EXPECT_FALSE(run.wrote_line("not refused"));
}

TEST_F(Probe, ExhaustedMemoryShowsTheCriticalBoxAndEndsWithStatus1) {
  run.xdotool("key m");
  const unsigned long box = run.find_window("Critical Error #1");
  ASSERT_NE(box, 0u);
  run.focus(box);
  run.xdotool("key Return");
  EXPECT_EQ(run.wait_for_exit(), 1);
  EXPECT_EQ(run.folder_contents(), contents_at_start);
}

TEST_F(Probe, ClosingTheWindowEndsTheProgram) {
  run.close_window(window);
  ends_with_status_0_and_writes_nothing();
}

TEST_F(Probe, AltF4EndsTheProgram) {
  run.xdotool("key alt+F4");
  ends_with_status_0_and_writes_nothing();
  EXPECT_TRUE(key_lines().empty());
}

TEST_F(Probe, TheBreakKeyEndsTheProgram) {
  run.xdotool("key ctrl+Pause");
  ends_with_status_0_and_writes_nothing();
}

TEST_F(Probe, PauseWaitsForAKeyThatIsSwallowed) {
  run.xdotool("key Pause");
  run.xdotool("key a key b");
  ASSERT_TRUE(wait_for_key_lines(1));
  EXPECT_EQ(key_lines(), std::vector<std::string>{"key 98"});
}

TEST_F(Probe, ATypedAnswerIsReadInTheWindowAndAClosedWindowEndsItsWait) {
  run.xdotool("key t");
  run.type("a,b\"c", 20);
  run.xdotool("key Return");
  ASSERT_TRUE(run.wait_for_line("answer [ab\"c]"));
  run.xdotool("key t");
  ASSERT_TRUE(wait_for_key_lines(2));
  run.xdotool("key x");
  run.close_window(window);
  ends_with_status_0_and_writes_nothing();
  EXPECT_FALSE(run.wrote_line("answer [x]"));
}

// Waits until the probe is ready for keys in its focused window, whose id goes into window.
void wait_for_ready_probe(ProgramRun& run, unsigned long& window) {
  window = run.find_window("Tarnwick");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(run.wait_for_line("ready"));
  run.focus(window);
}

// Starts the probe beside kept.txt and has it begin writing that file and get stuck there,
// in a blocking system call; the window's id goes into window.
void start_probe_stuck_in_a_write(ProgramRun& run, unsigned long& window) {
  ASSERT_NO_FATAL_FAILURE(wait_for_ready_probe(run, window));
  run.xdotool("key w");
  ASSERT_TRUE(run.wait_for_line("stuck"));
  ASSERT_TRUE(run.writes_in("")) << "no file being written";
}

// The file being written was dropped: kept.txt has its old text and no temporary file is left.
void expect_write_dropped(const ProgramRun& run) {
  EXPECT_EQ(read_whole_file(run.folder() + "/kept.txt"), "old text\r\n");
  EXPECT_EQ(names_in(run.folder()), (std::vector<std::string>{"kept.txt", "tiles", "tw_probe"}));
}

// One way to stop the program. Each is a test of its own, so the runs wait out the grace period
// side by side.
struct StopWay {
  const char* name;
  std::function<void(ProgramRun&, unsigned long window)> stop;
  friend void PrintTo(const StopWay& w, std::ostream* out) { *out << w.name; }
};

class StuckProbeStop : public ::testing::TestWithParam<StopWay> {};

// A logic thread stuck in a blocking system call in the middle of writing a file cannot
// honour a stop: the watchdog ends the program about two seconds after the request, with
// status 3, and the file being written is dropped.
TEST_P(StuckProbeStop, EndsAStuckLogicThreadAndDropsItsFile) {
  ProgramRun run(TW_PROBE, {{"../kept.txt", "old text\r\n"}});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(start_probe_stuck_in_a_write(run, window));
  const auto asked = std::chrono::steady_clock::now();
  GetParam().stop(run, window);
  EXPECT_EQ(run.wait_for_exit(), 3);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500));
  expect_write_dropped(run);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StuckProbeStop,
    ::testing::Values(
        StopWay{"ClosedWindow", [](ProgramRun& run, unsigned long window) { run.close_window(window); }},
        StopWay{"SIGTERM",
                [](ProgramRun& run, unsigned long) { ASSERT_EQ(kill(run.pid(), SIGTERM), 0); }},
        StopWay{"BreakKey", [](ProgramRun& run, unsigned long) { run.xdotool("key ctrl+Pause"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The X server going away ends the program at once with status 2, even with its logic thread
// stuck in a write, which is dropped.
TEST(StuckProbe, ALostDisplayEndsWithStatus2AndDropsTheFileBeingWritten) {
  e2e::SecondXServer display;
  ProgramRun run(TW_PROBE, {{"../kept.txt", "old text\r\n"}});
  unsigned long window = 0;
  ASSERT_NO_FATAL_FAILURE(start_probe_stuck_in_a_write(run, window));
  display.end_now();
  EXPECT_EQ(run.wait_for_exit(), 2);
  expect_write_dropped(run);
}

// A stop signal, whose handler can wake no wait itself, ends each wait of the logic thread at
// once: the program ends by itself with status 0; a wait left asleep would have the watchdog
// end it with status 3.
TEST(WaitingProbe, AStopSignalEndsEveryWaitAtOnce) {
  struct Case {
    const char* name;
    std::function<void(ProgramRun&)> begin_wait;  // returns once the probe waits
  };
  const std::vector<Case> cases = {
      {"the pause",
       [](ProgramRun& run) {
         run.xdotool("key Pause");
         // Paused, the probe reports no mouse event; the window takes the pause key at its next
         // tick, so a move made before then may still be reported.
         int x = 30;
         ASSERT_TRUE(e2e::wait_until([&] {
           const std::string line = "mouse " + std::to_string(++x) + " 40 0 0 0";
           run.xdotool("mousemove " + std::to_string(x) + " 40");
           return !run.wait_for_line(line, 300);
         })) << "the probe did not pause";
       }},
      {"a typed answer",
       [](ProgramRun& run) {
         run.xdotool("key t");
         ASSERT_TRUE(run.wait_for_line("key 116"));
         // The echo of x at the text cursor, in row 1 and column 1, is painted whole and shown
         // by the automatic display: its first pixel turns black.
         run.xdotool("key x");
         Screenshot shot;
         ASSERT_TRUE(run.wait_for_screen(
             run.find_window("Tarnwick"),
             [](const Screenshot& s) { return s.width > 0 && s.at(0, 0) == 0; }, shot));
       }},
      {"the error box",
       [](ProgramRun& run) {
         run.xdotool("key e");
         ASSERT_NE(run.find_window("Unhandled Error #53"), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run(TW_PROBE);
    unsigned long window = 0;
    ASSERT_NO_FATAL_FAILURE(wait_for_ready_probe(run, window));
    ASSERT_NO_FATAL_FAILURE(c.begin_wait(run));
    ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
    EXPECT_EQ(run.wait_for_exit(), 0);
  }
}

}  // namespace
