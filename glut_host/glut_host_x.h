// What travels on the window thread's X connections, in Xlib's terms: the main window's key
// events and the box window's events on its own connection, and the errors of every connection.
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

// Sets the handlers of X errors, before the first connection is opened: Xlib's are
// process-wide. A lost connection ends the program as a failed display. A refused request
// that names a window of ours which no longer exists (another client destroyed it) is part
// of that window's close: the main window's closes the program (window_closed), and the box
// window's own destruction answers the box. Any other refused request ends the program as
// a failed display, with the request and the error on standard error.
void install_x_error_handlers();
// The windows of ours that another client may destroy, as each is opened: the main window
// and the box window.
void note_main_x_window(Window window);
void note_box_x_window(Window window);
