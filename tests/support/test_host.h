// The host of the tests: it records every frame handed over and every box shown, answers
// the boxes from a list (Yes when the list is empty), and turns the end of the program
// into a ProgramStopped exception that the test catches.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host.h"
#include "image.h"

struct ProgramStopped {};

class TestHost : public Host {
 public:
  struct Box {
    std::string title;
    std::string text;
  };

  void present_frame(const Image& frame) override;
  void hand_over_frame(Image& frame) override;
  void set_title(const std::string& title) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  void tell_critical(const std::string& title, const std::string& text) override;
  void wait_for_input(int milliseconds) override;
  [[noreturn]] void end_program(int status) override;

  // The error numbers of the boxes shown so far, read from their titles.
  std::vector<int> error_numbers() const;

  std::string title;
  std::vector<Box> boxes;
  std::deque<bool> answers;  // answers to the next boxes; Yes when empty
  int frames_presented = 0;
  bool keep_last_frame = true;  // copying a frame per pass costs time in long runs
  Image last_frame;
  std::function<void(const Image&)> on_present;
  // Runs when the program waits for input the test has not given; by default the test
  // has nothing more to give, so the program is asked to stop.
  std::function<void()> on_idle;
  int idle_time_limit = 0;  // the time limit of the wait on_idle runs in (ms)
  bool stopped = false;
  int exit_status = -1;  // the status the program ended with
};

// Installs a fresh test host and puts the platform back into its state at start.
TestHost& install_test_host();
// Queues a key press as a host does: the key that types this text with no modifier held, or
// the key and modifiers that give this zero byte and code; a text no key gives ends the tests.
void inject_key(const std::string& text);
// Runs the routine until it returns or the program stops; true when it stopped.
bool runs_until_stop(const std::function<void()>& routine);
