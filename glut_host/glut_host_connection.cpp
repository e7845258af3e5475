// The window thread's own X connection, beside FreeGLUT's: FreeGLUT delivers neither Pause
// nor Break, so the main window's keys are read here from the X server's own key events, and
// the box window lives here as a plain X window.
#include <X11/Xlib.h>

#include "glut_host_x.h"
#include "glut_window.h"
#include "process_end.h"

namespace {

Display* own_display = nullptr;
Window main_window = 0;

}  // namespace

void open_own_connection(unsigned long window) {
  own_display = XOpenDisplay(nullptr);
  if (own_display == nullptr)
    end_for_failed_display("cannot open a second connection to the display, for the keys");
  main_window = window;
  // X lets several clients take the key events of one window; FreeGLUT keeps its own. Its
  // DestroyNotify tells of another client destroying it, which FreeGLUT does not heed.
  XSelectInput(own_display, main_window,
               KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
  prepare_box_window(own_display);
  XFlush(own_display);
}

void poll_own_connection() {
  bool keys = false;
  while (XPending(own_display) > 0) {
    XEvent event;
    XNextEvent(own_display, &event);
    if (event.xany.window == main_window && event.type == DestroyNotify)
      window_closed();
    else if (event.xany.window == main_window)
      keys = take_key_event(event, box_window_up()) || keys;
    else
      take_box_event(event);
  }
  if (keys) glut_host().input_arrived();
}

void ring_x_bell() {
  XBell(own_display, 0);
  XFlush(own_display);
}
