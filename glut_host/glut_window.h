// The window thread of the FreeGLUT host: the main window with its timer, the second X
// connection that reads its keys and shows the box window, and exact pictures in a GL window.
#pragma once

#include <cstdint>
#include <new>

#include "glut_host.h"

// A picture shown pixel for pixel, row 0 at the top, in the window whose GL context is
// current: a texture of blue, green, red, alpha bytes read through a frame-buffer object.
class WindowPicture {
 public:
  void upload(const uint32_t* pixels, int width, int height);
  // Clears the window to black and copies the picture to its top-left corner.
  void draw(int window_height) const;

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

void open_main_window(int& argc, char** argv);
// The main window was closed: by a close request (FreeGLUT's close callback), or destroyed by
// another client. The logic thread is asked to stop, as at any close.
void window_closed();
[[noreturn]] void run_window_loop();  // FreeGLUT's event loop

// The window thread's own X connection, beside FreeGLUT's: it reads the main window's keys
// and shows the box window. Ends the program when it cannot be opened, as a failed display.
void open_own_connection(unsigned long main_window);
// Acts on its waiting events: key events of the main window go to the key queue (presses are
// dropped while a box is up), the box window's events to the box.
void poll_own_connection();
void ring_x_bell();

// The box window: opened over the main window when asked for, closed once answered.
void update_box_window(int main_width, int main_height);
bool box_window_up();
