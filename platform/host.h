// The one interface between the platform and the outside world: what the platform asks of a
// host (the window, the boxes, the end of the process), called on the logic thread. What a
// host calls in the platform, and from which thread, stands beside it in host_calls.h. With
// the headers the two include, they are all a host needs of the platform. The FreeGLUT host
// serves the program, the test host the tests.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

class Host {
 public:
  virtual ~Host() = default;
  // Hands a finished frame to the display; the host copies what it keeps.
  virtual void present_frame(const Image& frame) = 0;
  // Takes a finished frame over for the display. The editor clears the screen after every
  // hand-over, so a host may exchange the frame's pixels with a buffer of its own (of the
  // same size) instead of copying them.
  virtual void hand_over_frame(Image& frame) { present_frame(frame); }
  virtual void set_title(const std::string& title) = 0;
  // The system-modal Yes/No box; true for Yes.
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
  // The one-button box shown before the program ends for lack of memory.
  virtual void tell_critical(const std::string& title, const std::string& text) = 0;
  // The bell of a typed answer; a host without one stays silent.
  virtual void ring_bell() {}
  // The logic thread has nothing to do until input arrives: wait at most that long, or with
  // no_time_limit until input arrives, a stop is asked for or memory ran out elsewhere.
  static constexpr int no_time_limit = -1;
  virtual void wait_for_input(int milliseconds) = 0;
  // Ends the program with the exit status; open files have been closed already.
  [[noreturn]] virtual void end_program(int status) = 0;
};

Host& host();
void set_host(Host* host);
