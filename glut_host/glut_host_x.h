// What travels on the window thread's own X connection, in Xlib's terms: the main window's
// key events and the box window's events.
#pragma once

#include <X11/Xlib.h>

// A key press or release, or a change of focus, of the main window; true when it was a key.
// Held keys follow the keyboard always; presses are queued only when box_up is false.
bool take_key_event(XEvent& event, bool box_up);

// Prepares what every box needs on this connection before any is asked for: its colours and
// the atom of the close request.
void prepare_box_window(Display* display);
// Acts on an event of the box window; false when the event is not the box window's.
bool take_box_event(XEvent& event);
