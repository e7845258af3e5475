// The stop watchdog: the safety net behind every stop request of the real program. The
// logic thread honours a stop at its next step end; when it does not within the grace
// period, it is stuck, and this thread ends the process without it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "file_writing.h"
#include "program.h"
#include "step_scheduler.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any step that runs on its own, short enough for a user closing the window.
constexpr auto grace_period = 2s;
// A signal handler can only set the stop flag, so the flag is looked at now and then.
constexpr auto look_interval = 20ms;

[[noreturn]] void watch() {
  while (!stop_requested()) std::this_thread::sleep_for(look_interval);
  std::this_thread::sleep_for(grace_period);
  abandon_writing();
  std::fflush(stdout);
  std::_Exit(exit_stop_forced);
}

}  // namespace

void start_stop_watchdog() { std::thread(watch).detach(); }
