// The mouse event queue (at most 65535 waiting): every event carries the pointer position
// and the state of all buttons after it (1 left, 2 right, 3 middle).
#pragma once

#include "host_calls.h"

// -1 when the next waiting event became the current one, 0 when none waits.
int next_mouse_event();
// The current event's position, clamped to the screen.
int mouse_x();
int mouse_y();
// -1 while that button (1 left, 2 right, 3 middle) is down in the current event.
int mouse_button_down(int button);

// The hosts' side (post_mouse_event) is declared in host_calls.h.
void clear_mouse();
