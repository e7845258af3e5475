// The FreeGLUT host's shared state and the protocol of both threads: frames, the title and the
// bell are left for the window thread, which takes them at its ticks; boxes are asked for by
// the logic thread and answered by the window thread; waits sleep on condition variables.
#include "glut_host.h"

#include <chrono>
#include <utility>

#include "process_end.h"

GlutHost& glut_host() {
  static GlutHost host;
  return host;
}

void GlutHost::present_frame(const Image& f) {
  std::lock_guard guard(lock);
  // Same size as the frame before: assign reuses the storage, so a pass allocates nothing.
  frame.assign(f.pixels.begin(), f.pixels.end());
  frame_taken(f);
}

void GlutHost::hand_over_frame(Image& f) {
  std::lock_guard guard(lock);
  // The screen is cleared after every hand-over, so it may take back any buffer of its size.
  if (frame.size() == f.pixels.size())
    frame.swap(f.pixels);
  else
    frame.assign(f.pixels.begin(), f.pixels.end());
  frame_taken(f);
}

void GlutHost::frame_taken(const Image& f) {
  frame_width = f.width;
  frame_height = f.height;
  ++frame_serial;
}

void GlutHost::set_title(const std::string& t) {
  std::string copy = t;  // copied before the lock: running out of memory there holds no lock
  std::lock_guard guard(lock);
  title.swap(copy);
  title_changed = true;
}

bool GlutHost::show_box(bool one_button, const std::string& t, const std::string& text) {
  // The texts are copied before the lock is taken: running out of memory there holds no lock.
  BoxRequest request{0, one_button, t, text};
  std::unique_lock guard(lock);
  request.serial = ++box_serial;
  box = std::move(request);
  box_waiting = true;
  box_is_answered = box_unshown = false;
  // A stop request from outside the window (a stop signal) answers the box No, as closing
  // the window does; the thread that waits for stops wakes this wait (stop_asked).
  box_answered.wait(guard, [&] { return box_is_answered || stop_requested(); });
  const bool answer = box_is_answered && box_answer;
  const bool unshown = box_unshown;
  box_waiting = false;
  box = {};
  // A box the window thread had no memory for fails as if its memory had run out here.
  if (unshown) throw std::bad_alloc();
  return answer;
}

bool GlutHost::ask_yes_no(const std::string& t, const std::string& text) {
  return show_box(false, t, text);
}

void GlutHost::tell_critical(const std::string& t, const std::string& text) { show_box(true, t, text); }

void GlutHost::ring_bell() {
  std::lock_guard guard(lock);
  bell = true;
}

void GlutHost::wait_for_input(int milliseconds) {
  std::unique_lock guard(lock);
  // Input counted since the last wait, even before this one began, ends it at once.
  const auto arrived = [&] {
    return input_serial != seen_input_serial || stop_requested() || out_of_memory_noted();
  };
  if (milliseconds == no_time_limit)
    input_signal.wait(guard, arrived);
  else
    input_signal.wait_for(guard, std::chrono::milliseconds(milliseconds), arrived);
  seen_input_serial = input_serial;
}

void GlutHost::end_program(int status) { end_process(status); }

WindowUpdate GlutHost::take_update(std::vector<uint32_t>& shown) {
  WindowUpdate update;
  std::lock_guard guard(lock);
  if (title_changed) {
    update.title_changed = true;
    update.title = title;
    title_changed = false;
  }
  update.bell = std::exchange(bell, false);
  if (frame_serial != shown_serial) {
    shown_serial = frame_serial;
    shown.swap(frame);
    update.new_frame = true;
    update.frame_width = frame_width;
    update.frame_height = frame_height;
  }
  return update;
}

std::string GlutHost::current_title() {
  std::lock_guard guard(lock);
  title_changed = false;
  return title;
}

unsigned GlutHost::waiting_box() {
  std::lock_guard guard(lock);
  return box_waits() ? box.serial : 0;
}

BoxRequest GlutHost::box_request() {
  std::lock_guard guard(lock);
  return box_waits() ? box : BoxRequest{};
}

void GlutHost::answer_box(unsigned serial, bool yes, bool unshown) {
  {
    std::lock_guard guard(lock);
    if (!box_waits() || (serial != 0 && box.serial != serial)) return;
    box_is_answered = true;
    box_answer = yes;
    box_unshown = unshown;
  }
  box_answered.notify_all();
}

void GlutHost::input_arrived() {
  {
    std::lock_guard guard(lock);
    ++input_serial;
  }
  input_signal.notify_all();
}

void GlutHost::stop_asked() {
  // Taking the lock orders this after a wait that looked at the stop before it was asked:
  // that wait is asleep by now and is woken.
  { std::lock_guard guard(lock); }
  input_signal.notify_all();
  box_answered.notify_all();
}
