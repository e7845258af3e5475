// The requests to end the program: lock-free flags, so any thread and a signal handler may set them.
#include "stop_requests.h"

#include <atomic>

namespace {

std::atomic<bool> stop_flag{false};
std::atomic<bool> memory_ran_out{false};

}  // namespace

void request_stop() { stop_flag = true; }

bool stop_requested() { return stop_flag; }

void note_out_of_memory() { memory_ran_out = true; }

bool out_of_memory_noted() { return memory_ran_out; }

void clear_stop_requests() {
  stop_flag = false;
  memory_ran_out = false;
}
