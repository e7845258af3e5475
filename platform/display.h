// Presenting the screen: the window title, the hand-over of frames and the automatic
// display that shows the screen by itself during start-up and typed answers, whenever
// something on it changed.
#pragma once

#include <string>

void set_window_title(const std::string& title);
// The first call ends the automatic display after showing the screen once more;
// every later call hands the screen's frame to the display and returns at once; what the
// screen holds afterwards is for the next pass to clear.
void display_frame();
// Turns the automatic display on or off (on at start and while a typed answer is awaited).
void set_auto_display(bool on);
bool auto_display_on();
// Called by every operation that changes the screen's pixels, once per operation.
void note_screen_changed();
// Shows the screen when the automatic display is on, the screen changed since it was last
// shown and about 32 ms have passed since then.
void refresh_if_due();
// How long the logic thread may wait for input before refresh_if_due has a changed screen to
// show: Host::no_time_limit when the automatic display has nothing new to show.
int refresh_wait_ms();
// Back to the state at start: automatic display on, nothing presented yet.
void reset_display();
