// The FreeGLUT host of the program: what the logic thread and the window thread share
// (frames, title, the open box, the bell) under one lock, and the window thread's parts.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "stop_requests.h"
#include "host.h"

// A box the logic thread waits on: the Yes/No error box or the one-button critical box.
struct BoxRequest {
  unsigned serial = 0;  // tells one box from the next
  bool open = false;    // asked for and not yet answered
  bool one_button = false;
  std::string title;
  std::string text;
  bool answered = false;
  bool answer = false;
  bool unshown = false;  // the window thread had no memory to show it
};

class GlutHost : public Host {
 public:
  void present_frame(const Image& frame) override;
  void hand_over_frame(Image& frame) override;
  void set_title(const std::string& title) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  void tell_critical(const std::string& title, const std::string& text) override;
  void ring_bell() override;
  void wait_for_input(int milliseconds) override;
  [[noreturn]] void end_program(int status) override;

  // Window thread: input arrived for the queues (or a stop was asked); wakes a waiting logic thread.
  void input_arrived();

  std::mutex lock;
  // The newest presented frame; frame_serial counts presents so the window sees a new one.
  std::vector<uint32_t> frame;
  int frame_width = 0, frame_height = 0;
  unsigned frame_serial = 0;
  std::string title;
  bool title_changed = false;
  bool bell = false;
  BoxRequest box;
  std::condition_variable box_answered;

 private:
  bool show_box(bool one_button, const std::string& title, const std::string& text);
  // Under the lock: the new frame's size, and a serial the window thread notices.
  void frame_taken(const Image& frame);

  std::condition_variable input_signal;
  unsigned input_serial = 0;
  unsigned box_serial = 0;
};

GlutHost& glut_host();

// A picture shown pixel for pixel, row 0 at the top, in the window whose GL context is
// current: a texture of blue, green, red, alpha bytes read through a frame-buffer object.
class WindowPicture {
 public:
  void upload(const uint32_t* pixels, int width, int height);
  // Clears the window to black and copies the picture to its top-left corner.
  void draw(int window_height) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned texture_ = 0, framebuffer_ = 0;
  int width_ = 0, height_ = 0;
};

// FreeGLUT calls back through C code, which an exception must not cross: exhausted memory in
// a callback of the window thread is noted for the logic thread to report.
template <auto callback>
struct WindowCallback;
template <typename... Args, void (*callback)(Args...)>
struct WindowCallback<callback> {
  static void call(Args... args) {
    try {
      callback(args...);
    } catch (const std::bad_alloc&) {
      note_out_of_memory();
      glut_host().input_arrived();
    }
  }
};
template <auto callback>
constexpr auto guarded = &WindowCallback<callback>::call;

// The window thread's parts: the main window, the key connection and the box window.
void open_main_window(int& argc, char** argv);
[[noreturn]] void run_window_loop();  // FreeGLUT's event loop

// The second X connection that reads key presses and releases of the main window.
void open_key_connection(unsigned long window);
// Passes waiting key events to the key queue; presses are dropped while a box is up.
void poll_key_connection(bool box_up);
void ring_x_bell();

// The box window: opened over the main window when asked for, closed once answered.
void update_box_window(int main_width, int main_height);
bool box_window_up();
// Answers the box that waits, shown or not yet (the main window was closed: No).
void answer_box(bool yes);
