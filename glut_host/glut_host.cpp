// The logic thread's side of the FreeGLUT host: frames, title, boxes and the bell are left
// for the window thread under the lock; waits sleep on condition variables.
#include "glut_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "stop_requests.h"
#include "image.h"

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
  std::lock_guard guard(lock);
  title = t;
  title_changed = true;
}

bool GlutHost::show_box(bool one_button, const std::string& t, const std::string& text) {
  // The texts are copied before the lock is taken: running out of memory there holds no lock.
  BoxRequest request{0, true, one_button, t, text};
  std::unique_lock guard(lock);
  request.serial = ++box_serial;
  box = std::move(request);
  // A stop request from outside the window (a stop signal) answers the box No, as closing
  // the window does; a signal handler cannot wake this wait, so it looks now and then.
  while (!box.answered && !stop_requested()) box_answered.wait_for(guard, std::chrono::milliseconds(20));
  const bool answer = box.answered && box.answer;
  const bool unshown = box.unshown;
  box = {};
  // A box the window thread had no memory for fails as if its memory had run out here.
  if (unshown) throw std::bad_alloc();
  return answer;
}

bool GlutHost::ask_yes_no(const std::string& t, const std::string& text) {
  return show_box(false, t, text);
}

void GlutHost::tell_critical(const std::string& t, const std::string& text) {
  show_box(true, t, text);
}

void GlutHost::ring_bell() {
  std::lock_guard guard(lock);
  bell = true;
}

void GlutHost::wait_for_input(int milliseconds) {
  std::unique_lock guard(lock);
  const unsigned seen = input_serial;
  input_signal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                        [&] { return input_serial != seen || stop_requested(); });
}

void GlutHost::input_arrived() {
  {
    std::lock_guard guard(lock);
    ++input_serial;
  }
  input_signal.notify_all();
}

void GlutHost::end_program(int status) {
  // The window thread may be inside FreeGLUT; ending without atexit handlers keeps
  // FreeGLUT's own clean-up from running against it.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
