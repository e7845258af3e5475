// The mouse event queue and the current event.
#include "mouse.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "image.h"

namespace {

// Events posted while 65535 already wait are dropped rather than queued, so the oldest waiting
// events are kept.
constexpr std::size_t mouse_queue_limit = 65535;

struct MouseEvent {
  int x = 0, y = 0, buttons = 0;
};

// Host threads post events and the logic thread takes them, so the queue is only touched under
// this mutex.
std::mutex mouse_mutex;
std::deque<MouseEvent> mouse_queue;
MouseEvent current;  // read only by the logic thread

// Gives the highest valid coordinate on that axis; the fixed limits 1279 and 899 apply while there
// is no screen image.
int screen_limit(bool horizontal) {
  const Image* screen = screen_image();
  if (screen == nullptr) return horizontal ? 1279 : 899;
  return (horizontal ? screen->width : screen->height) - 1;
}

}  // namespace

int next_mouse_event() {
  std::lock_guard lock(mouse_mutex);
  if (mouse_queue.empty()) return 0;
  // Taking an event copies it into current, which the readers below use without the lock.
  current = mouse_queue.front();
  mouse_queue.pop_front();
  return -1;
}

// For example, an x of -5 reads as 0, and an x of 2000 reads as 1279 on a screen 1280 wide.
int mouse_x() { return std::clamp(current.x, 0, screen_limit(true)); }

int mouse_y() { return std::clamp(current.y, 0, screen_limit(false)); }

int mouse_button_down(int button) {
  // The table is indexed by button number, so entry 0 is never read.
  static const int masks[] = {0, button_left, button_right, button_middle};
  if (button < 1 || button > 3) return 0;
  return (current.buttons & masks[button]) ? -1 : 0;
}

void post_mouse_event(int x, int y, int buttons) {
  std::lock_guard lock(mouse_mutex);
  if (mouse_queue.size() < mouse_queue_limit) mouse_queue.push_back({x, y, buttons});
}

void clear_mouse() {
  std::lock_guard lock(mouse_mutex);
  mouse_queue.clear();
  current = {};
}
