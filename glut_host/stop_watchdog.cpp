// The stop watchdog: the safety net behind every stop request of the real program. It sleeps
// until a stop is asked for and wakes the logic thread's waits, since a signal handler cannot;
// the logic thread honours the stop at its next step end. When it has not within the grace
// period, it is stuck, and this thread ends the process without it.
#include <chrono>
#include <thread>

#include "glut_host.h"
#include "host_calls.h"
#include "process_end.h"
#include "program.h"

namespace {

using namespace std::chrono_literals;

// Long enough for any step that runs on its own, short enough for a user closing the window.
constexpr auto grace_period = 2s;

[[noreturn]] void watch() {
  wait_for_stop_request();
  glut_host().stop_asked();
  std::this_thread::sleep_for(grace_period);
  end_stuck_program();
}

}  // namespace

void start_stop_watchdog() { std::thread(watch).detach(); }
