// The hand-over of frames and the automatic display.
#include "display.h"

#include <algorithm>
#include <chrono>

#include "host.h"
#include "image.h"
#include "step_requests.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto auto_display_interval = std::chrono::milliseconds(32);

bool presented_once = false;
Clock::time_point last_shown{};
// The screen may differ from what the display shows: an unchanged screen is not shown again,
// so waiting for a typed answer costs nothing.
bool screen_changed = true;

void show_screen() {
  if (const Image* screen = screen_image()) host().present_frame(*screen);
  last_shown = Clock::now();
  screen_changed = false;
}

}  // namespace

void set_window_title(const std::string& title) { host().set_title(title); }

void display_frame() {
  if (!presented_once) {
    // The first hand-over ends the automatic display once the screen has been shown again.
    presented_once = true;
    show_screen();
    set_auto_display(false);
    return;
  }
  if (Image* screen = screen_image()) host().hand_over_frame(*screen);
  // The screen may now hold the display's old buffer, which the next pass draws over.
  screen_changed = true;
}

void set_auto_display(bool on) {
  set_request(request_auto_display_bit, on);
  if (on) last_shown = Clock::now();
}

bool auto_display_on() { return requested(request_auto_display_bit); }

void note_screen_changed() { screen_changed = true; }

void refresh_if_due() {
  if (auto_display_on() && screen_changed && Clock::now() - last_shown >= auto_display_interval)
    show_screen();
}

int refresh_wait_ms() {
  if (!auto_display_on() || !screen_changed) return Host::no_time_limit;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(last_shown + auto_display_interval - Clock::now());
  return int(std::max<long long>(left.count(), 0));
}

void reset_display() {
  set_request(request_auto_display_bit, true);
  presented_once = false;
  last_shown = Clock::now();
  screen_changed = true;
}
