// The FreeGLUT host of the program: what the logic thread and the window thread share under
// one lock (the newest frame, the title, the bell, the box that waits, the input serial), and
// the protocol each side follows. Nothing here calls X, GLUT or GL: the window thread takes
// what it needs under the lock and acts on it after.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "host.h"
#include "host_calls.h"

// A box the logic thread waits on: the Yes/No error box or the one-button critical box.
struct BoxRequest {
  unsigned serial = 0;  // tells one box from the next; 0 for none
  bool one_button = false;
  std::string title;
  std::string text;
};

// What the window thread takes over at one of its ticks.
struct WindowUpdate {
  bool new_frame = false;
  int frame_width = 0, frame_height = 0;
  bool title_changed = false;
  std::string title;
  bool bell = false;
};

class GlutHost : public Host {
 public:
  // The logic thread's side.
  void present_frame(const Image& frame) override;
  void hand_over_frame(Image& frame) override;
  void set_title(const std::string& title) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  void tell_critical(const std::string& title, const std::string& text) override;
  void ring_bell() override;
  void wait_for_input(int milliseconds) override;
  [[noreturn]] void end_program(int status) override;

  // The window thread's side. Takes the newest frame, if one came since the last call, by
  // exchanging it with shown (both keep their storage), with a changed title and a bell.
  WindowUpdate take_update(std::vector<uint32_t>& shown);
  // The title as it stands, for the window being created.
  std::string current_title();
  // The serial of the box that waits for its answer, 0 when none does.
  unsigned waiting_box();
  // A copy of the box that waits (serial 0 when none does).
  BoxRequest box_request();
  // Answers the box with this serial if it still waits; serial 0 answers whichever waits.
  // unshown: the window thread had no memory to show it.
  void answer_box(unsigned serial, bool yes, bool unshown = false);
  // Input arrived for the queues (or a stop was asked): wakes a waiting logic thread.
  void input_arrived();
  // A stop was asked for, perhaps by a signal handler, which cannot wake a wait itself: wakes
  // the logic thread's wait for input and its wait for a box.
  void stop_asked();

 private:
  bool show_box(bool one_button, const std::string& title, const std::string& text);
  // Under the lock: the new frame's size, and a serial the window thread notices.
  void frame_taken(const Image& frame);
  // Under the lock: a box was asked for and has no answer yet.
  bool box_waits() const { return box_waiting && !box_is_answered; }

  std::mutex lock;
  // The newest presented frame; frame_serial counts presents, shown_serial what was taken.
  std::vector<uint32_t> frame;
  int frame_width = 0, frame_height = 0;
  unsigned frame_serial = 0, shown_serial = 0;
  std::string title;
  bool title_changed = false;
  bool bell = false;
  // The box asked for, while it waits for its answer.
  BoxRequest box;
  bool box_waiting = false, box_is_answered = false, box_answer = false, box_unshown = false;
  unsigned box_serial = 0;
  std::condition_variable box_answered;
  // Input counted by the window thread, and how far the logic thread has seen it.
  std::condition_variable input_signal;
  unsigned input_serial = 0, seen_input_serial = 0;
};

GlutHost& glut_host();
