// The stop signals: a request to end the program from outside (SIGTERM, SIGINT, SIGHUP) is
// honoured at the next step end like a closed window, so a file being written is dropped.
#include <signal.h>

#include <initializer_list>

#include "host_calls.h"
#include "program.h"

namespace {

// Only sets the stop flag (a lock-free atomic) and posts the stop semaphore, both safe inside
// a signal handler.
void on_stop_signal(int) { request_stop(); }

}  // namespace

void install_stop_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the window's own system calls go on undisturbed
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
}
