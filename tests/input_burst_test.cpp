// Bursts of input from other threads: the key queue holds at most 15 presses and the mouse
// queue at most 65535 events however many threads post at once, and the editing loop taking
// 10,000 keys and mouse events while they arrive keeps its state inside its ranges.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor_fixture.h"
#include "key_codes.h"
#include "keyboard.h"
#include "mouse.h"
#include "routines.h"

namespace {

constexpr int burst_size = 10000;
constexpr int held_arrows[] = {held_left, held_up, held_right, held_down};

// Every key of the editing loop but those that leave it (Esc, F2, F3), and keys no command
// answers, each sent as the window sends it.
void post_random_key(std::mt19937& random) {
  static const Key arrows[] = {Key::left, Key::up, Key::right, Key::down};
  static const std::string typed = "4862 5q0z!\t\r";
  switch (random() % 5) {
    case 0: post_key_press(arrows[random() % 4], 0, 0); break;
    case 1: post_key_press(arrows[random() % 4], 0, mod_alt); break;
    case 2: post_key_press(Key::character, typed[random() % typed.size()], 0); break;
    case 3: post_key_press(Key::home, 0, int(random() % 8)); break;
    default: inject_key(std::string(1, typed[random() % typed.size()]));
  }
}

// Positions far beyond the screen on every side and any buttons held.
void post_random_mouse_event(std::mt19937& random) {
  std::uniform_int_distribution<int> position(-5000, 5000);
  post_mouse_event(position(random), position(random), int(random() % 8));
}

int keys_waiting() {
  int count = 0;
  while (!inkey_string().empty()) ++count;
  return count;
}

int mouse_events_waiting() {
  int count = 0;
  while (next_mouse_event() == -1) ++count;
  return count;
}

TEST(InputBurst, QueuesHoldTheirLimitsWhenThreadsPostAtOnce) {
  install_test_host();
  std::vector<std::thread> posters;
  for (unsigned seed = 1; seed <= 4; ++seed)
    posters.emplace_back([seed] {
      std::mt19937 random(seed);
      for (int i = 0; i < burst_size; ++i) post_random_key(random);
      for (int i = 0; i < 2 * burst_size; ++i) post_random_mouse_event(random);
    });
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(keys_waiting(), 15);
  EXPECT_EQ(mouse_events_waiting(), 65535);
}

class EditingBurst : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    host->keep_last_frame = false;
    write_picture("tiles/t.png", 2, 2, 0xFFFFFFFFu);
    write_picture("writetile.png", 2, 2, 0xFF00FF00u);
    make_grid(7, 5, "t");
    ed.bundle_name = "burst";
    ed.selected_x = 1;
    ed.selected_y = 1;
    load_corner_picture(ed);
    load_selected_tile(ed);
  }

  void expect_state_in_ranges() {
    ASSERT_GE(ed.selected_x, 1);
    ASSERT_LE(ed.selected_x, ed.tiles_across);
    ASSERT_GE(ed.selected_y, 1);
    ASSERT_LE(ed.selected_y, ed.tiles_down);
    ASSERT_GE(ed.align_mode, 0);
    ASSERT_LE(ed.align_mode, 2);
    ASSERT_TRUE(ed.dragging == 0 || ed.dragging == 1) << ed.dragging;
    ASSERT_TRUE(ed.left_button == 0 || ed.left_button == -1) << ed.left_button;
    ASSERT_GE(ed.pointer_x, -640);
    ASSERT_LE(ed.pointer_x, 639);
    ASSERT_GE(ed.pointer_y, -450);
    ASSERT_LE(ed.pointer_y, 449);
  }
};

TEST_F(EditingBurst, TheEditingLoopStaysInItsRangesWhileInputPoursIn) {
  std::atomic<bool> editing{false}, posted{false};
  std::thread poster([&] {
    std::mt19937 random(7);
    while (!editing) std::this_thread::yield();
    for (int i = 0; i < burst_size; ++i) {
      post_random_key(random);
      post_random_mouse_event(random);
      // Alt and the arrows go down and up on their own as well, as held keys do.
      set_key_held(random() % 2 ? held_left_alt : held_arrows[random() % 4], random() % 2);
    }
    posted = true;
  });
  int passes_after_burst = 0;
  const bool stopped = runs_until_stop([&] {
    // Fifteen passes after the burst take every key that can still be waiting.
    while (passes_after_burst < 16) {
      if (posted) ++passes_after_burst;
      editing = true;
      run_pass(ed);
      expect_state_in_ranges();
      if (HasFatalFailure()) break;
    }
  });
  poster.join();
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(host->boxes.empty()) << host->boxes.front().title << ": " << host->boxes.front().text;
  EXPECT_EQ(keys_waiting(), 0);
  EXPECT_EQ(mouse_events_waiting(), 0);
}

}  // namespace
