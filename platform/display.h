// Presenting the screen: the window title, the hand-over of frames and the automatic
// display that shows the screen by itself during start-up and typed answers.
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
// Shows the screen when the automatic display is on and about 32 ms have passed.
void refresh_if_due();
// Back to the state at start: automatic display on, nothing presented yet.
void reset_display();
