// The automatic display shows the screen again only after something on it changed: every
// operation that paints the screen gives it something to show, moving the cursor or choosing
// a colour does not, and a changed screen is shown once, when its interval has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display.h"
#include "host.h"
#include "screen_support.h"

namespace {

constexpr int interval_ms = 32;

class AutomaticDisplay : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    shown_and_waiting_for_an_answer();
  }
  // As when a typed answer begins after the first hand-over: the screen has just been shown
  // and the automatic display is on again.
  static void shown_and_waiting_for_an_answer() {
    reset_display();
    display_frame();
    set_auto_display(true);
  }
  static bool has_something_to_show() { return refresh_wait_ms() != Host::no_time_limit; }
  // Waits as a host does until the automatic display is due, then lets it show the screen.
  static void refresh_when_due() {
    std::this_thread::sleep_for(std::chrono::milliseconds(refresh_wait_ms()));
    refresh_if_due();
  }
};

TEST_F(AutomaticDisplay, OnlyOperationsThatPaintTheScreenGiveItSomethingToShow) {
  const int16_t picture = new_image(4, 4, 32);
  struct Case {
    const char* name;
    std::function<void()> operation;
    bool paints;
  };
  const std::vector<Case> cases = {
      {"clearing", [] { clear_screen(); }, true},
      {"printing", [] { print_string("a", false); }, true},
      {"a print zone", [] { print_tab_zone(); }, true},
      {"a wrap that scrolls the text window",
       [] {
         locate_cursor(55, 150);
         wrap_before_print(std::string(20, 'x'));
       },
       true},
      {"a filled box", [] { draw_line_box(10, 10, 20, 20, opaque_white); }, true},
      {"a picture", [picture] { put_image(100, 100, 107, 107, picture); }, true},
      {"moving the cursor", [] { locate_cursor(3, 4); }, false},
      {"choosing a colour", [] { set_color(opaque_white); }, false},
      {"a box wholly off the screen", [] { draw_line_box(-50, -50, -10, -10, opaque_white); }, false},
  };
  for (const Case& c : cases) {
    shown_and_waiting_for_an_answer();
    ASSERT_FALSE(has_something_to_show()) << c.name;
    c.operation();
    EXPECT_EQ(has_something_to_show(), c.paints) << c.name;
    EXPECT_LE(refresh_wait_ms(), interval_ms) << c.name;
  }
}

TEST_F(AutomaticDisplay, ShowsAChangedScreenOnceWhenItsIntervalHasPassed) {
  const int shown_before = host->frames_presented;
  refresh_if_due();
  EXPECT_EQ(host->frames_presented, shown_before) << "an unchanged screen was shown again";
  draw_line_box(0, 0, 0, 0, opaque_white);
  refresh_if_due();
  EXPECT_EQ(host->frames_presented, shown_before) << "shown before its interval passed";
  refresh_when_due();
  ASSERT_EQ(host->frames_presented, shown_before + 1);
  EXPECT_EQ(host->last_frame.pixels[0], opaque_white);
  EXPECT_FALSE(has_something_to_show());
  std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  refresh_if_due();
  EXPECT_EQ(host->frames_presented, shown_before + 1);
}

TEST_F(AutomaticDisplay, OnceOffItShowsNothingWhateverChanged) {
  set_auto_display(false);
  clear_screen();
  EXPECT_FALSE(has_something_to_show());
  const int shown_before = host->frames_presented;
  std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  refresh_if_due();
  EXPECT_EQ(host->frames_presented, shown_before);
}

}  // namespace
