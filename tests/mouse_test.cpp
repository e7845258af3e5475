// The mouse event queue: its limit, the current event, clamping and the button states.
#include <gtest/gtest.h>

#include "image.h"
#include "mouse.h"
#include "test_host.h"

namespace {

// Each test gets a new test host and a 1280 by 900 screen, whose size sets the clamping range.
class MouseQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    install_test_host();
    set_screen(new_image(1280, 900, 32));
  }
};

// next_mouse_event gives -1 when it took an event and 0 on an empty queue; the taken event becomes
// current for the position and button reads.
TEST_F(MouseQueue, GivesEventsOldestFirstAndKeepsTheLastOneCurrent) {
  EXPECT_EQ(next_mouse_event(), 0);
  EXPECT_EQ(mouse_x(), 0);
  EXPECT_EQ(mouse_button_down(1), 0);
  post_mouse_event(10, 20, button_left);
  post_mouse_event(30, 40, 0);
  ASSERT_EQ(next_mouse_event(), -1);
  EXPECT_EQ(mouse_x(), 10);
  EXPECT_EQ(mouse_y(), 20);
  EXPECT_EQ(mouse_button_down(1), -1);
  ASSERT_EQ(next_mouse_event(), -1);
  // An empty queue leaves the last taken event (30, 40, no buttons) current.
  ASSERT_EQ(next_mouse_event(), 0);
  EXPECT_EQ(mouse_x(), 30);
  EXPECT_EQ(mouse_y(), 40);
  EXPECT_EQ(mouse_button_down(1), 0);
}

TEST_F(MouseQueue, HoldsAtMost65535Events) {
  // Of 65540 posts only the first 65535 are kept, so the last taken is number 65534, with x =
  // 65534 % 1280 = 254.
  for (int i = 0; i < 65540; ++i) post_mouse_event(i % 1280, 0, 0);
  int taken = 0;
  while (next_mouse_event() == -1) ++taken;
  EXPECT_EQ(taken, 65535);
  EXPECT_EQ(mouse_x(), 65534 % 1280);
}

TEST_F(MouseQueue, ClampsPositionsToTheScreen) {
  struct Case {
    int x, y, want_x, want_y;
  };
  // Positions are clamped into 0 to 1279 and 0 to 899; for example 1280 becomes 1279 and -5
  // becomes 0.
  const Case cases[] = {
      {-5, -1, 0, 0},
      {1280, 900, 1279, 899},
      {5000, 450, 1279, 450},
      {1279, 899, 1279, 899},
  };
  for (const Case& c : cases) {
    post_mouse_event(c.x, c.y, 0);
    ASSERT_EQ(next_mouse_event(), -1);
    EXPECT_EQ(mouse_x(), c.want_x) << c.x;
    EXPECT_EQ(mouse_y(), c.want_y) << c.y;
  }
}

TEST_F(MouseQueue, TellsEachButtonByItsNumber) {
  struct Case {
    int buttons;
    int left, right, middle;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {button_left, -1, 0, 0},
      {button_right, 0, -1, 0},
      {button_middle, 0, 0, -1},
      {button_left | button_right | button_middle, -1, -1, -1},
  };
  // Button numbers are 1 for left, 2 for right and 3 for middle; numbers 0 and 4 give 0 whatever
  // is held.
  for (const Case& c : cases) {
    post_mouse_event(1, 1, c.buttons);
    ASSERT_EQ(next_mouse_event(), -1);
    EXPECT_EQ(mouse_button_down(1), c.left) << c.buttons;
    EXPECT_EQ(mouse_button_down(2), c.right) << c.buttons;
    EXPECT_EQ(mouse_button_down(3), c.middle) << c.buttons;
    EXPECT_EQ(mouse_button_down(0), 0);
    EXPECT_EQ(mouse_button_down(4), 0);
  }
}

}  // namespace
