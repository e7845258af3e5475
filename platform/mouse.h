// The mouse event queue (at most 65535 waiting): every event carries the pointer position
// and the state of all buttons after it (1 left, 2 right, 3 middle).
#pragma once

enum MouseButtons : int { button_left = 1, button_right = 2, button_middle = 4 };

// -1 when the next waiting event became the current one, 0 when none waits.
int next_mouse_event();
// The current event's position, clamped to the screen.
int mouse_x();
int mouse_y();
// -1 while that button (1 left, 2 right, 3 middle) is down in the current event.
int mouse_button_down(int button);

// Host side, from any thread: an event with its position and the buttons held after it.
void post_mouse_event(int x, int y, int buttons);
void clear_mouse();
