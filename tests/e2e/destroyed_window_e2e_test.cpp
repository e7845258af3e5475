// The tool's window destroyed by another client (xdotool windowclose, which calls
// XDestroyWindow), as a user who means the tool to end may do: at the prompt, in the save
// dialogue, with an error box up and in the editing loop, the tool ends with status 0 and
// leaves the files as closing the window does. In the editing loop the tool draws all the
// while, so a request on the window that is gone races the news of its destruction: those
// runs are repeated.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "editor_checks.h"
#include "harness.h"
#include "whole_file.h"

namespace {

using e2e::ProgramRun;

// A bundle with its offset file, so opening it writes nothing; red.png is left out where the
// error box is wanted, which every pass then raises.
std::map<std::string, std::string> cave_files(bool with_every_picture) {
  std::map<std::string, std::string> files = {
      {"cave.zelk", "TILEDATA_START\r\n0,0,0,0,2,1\r\nred,blue\r\n"},
      {"cave.ofst", " 7, 8,kept as written\r\n 9,10,kept as written\r\n"},
      {"blue.png", e2e::png(4, 4, 0x0000FFu)},
      {"../writetile.png", e2e::png(2, 2, 0x00FF00u)}};
  if (with_every_picture) files["red.png"] = e2e::png(4, 4, 0xFF0000u);
  return files;
}

void open_cave(const ProgramRun& run, unsigned long window) {
  ASSERT_TRUE(e2e::wait_for_row_text(run, window, "Operate on file?: ")) << "no prompt";
  run.type("cave");
  run.xdotool("key Return");
}

void wait_in_the_editing_loop(const ProgramRun& run, unsigned long window) {
  ASSERT_NO_FATAL_FAILURE(open_cave(run, window));
  ASSERT_TRUE(e2e::wait_for_text(run, window, 1, 1, "OFFSET:    X    |    Y")) << "no status panel";
}

// Where the tool is when its window is destroyed; it is started with every picture or not.
struct State {
  const char* name;
  bool with_every_picture;
  std::function<void(const ProgramRun&, unsigned long window)> reach;
  int runs;
};

const State states[] = {
    {"Prompt", true,
     [](const ProgramRun& run, unsigned long window) {
       ASSERT_TRUE(e2e::wait_for_row_text(run, window, "Operate on file?: ")) << "no prompt";
     },
     3},
    {"SaveDialogue", true,
     [](const ProgramRun& run, unsigned long window) {
       ASSERT_NO_FATAL_FAILURE(wait_in_the_editing_loop(run, window));
       run.xdotool("key alt+Left");  // an edit, never saved
       run.xdotool("key F2");
       ASSERT_TRUE(e2e::wait_for_dialogue(run, window, "SAVE FILE  ... leave empty to keep using cave"));
       run.type("other");
       ASSERT_TRUE(e2e::wait_for_row_text(run, window, "==> other")) << "no answer typed";
     },
     3},
    {"ErrorBox", false,
     [](const ProgramRun& run, unsigned long window) {
       ASSERT_NO_FATAL_FAILURE(open_cave(run, window));
       ASSERT_NE(run.find_window("Unhandled Error #258"), 0u) << "no error box";
     },
     3},
    {"EditingLoop", true,
     [](const ProgramRun& run, unsigned long window) {
       ASSERT_NO_FATAL_FAILURE(wait_in_the_editing_loop(run, window));
       run.xdotool("key alt+Left");  // an edit, never saved
     },
     8},
};

struct Case {
  const State* state;
  int run;
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.state->name << " " << c.run; }
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const State& s : states)
    for (int run = 1; run <= s.runs; ++run) all.push_back({&s, run});
  return all;
}

class DestroyedWindow : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
};

TEST_P(DestroyedWindow, EndsWithStatus0AndWritesNothing) {
  const State& state = *GetParam().state;
  const std::map<std::string, std::string> files = cave_files(state.with_every_picture);
  ProgramRun run(TW_TARNWICK, files);
  const unsigned long window = run.find_window("Tarnwick");
  ASSERT_NE(window, 0u) << "no window titled Tarnwick";
  run.focus(window);
  ASSERT_NO_FATAL_FAILURE(state.reach(run, window));
  const std::string contents = run.folder_contents();
  run.xdotool("windowclose " + std::to_string(window));
  EXPECT_EQ(run.wait_for_exit(), 0) << run.error_output();
  EXPECT_EQ(run.folder_contents(), contents);
  for (const auto& [name, text] : files)
    EXPECT_TRUE(read_whole_file(run.folder() + "/tiles/" + name) == text) << name << " changed";
}

INSTANTIATE_TEST_SUITE_P(States, DestroyedWindow, ::testing::ValuesIn(cases()), [](const auto& info) {
  return std::string(info.param.state->name) + std::to_string(info.param.run);
});

}  // namespace
