// What the logic thread must take up at its next step end, asked for from any thread: a stop
// (the window, a stop signal), memory that ran out on another thread, a pause, and the
// automatic display while it is on. Each is a bit of one lock-free word, so a step's end with
// nothing to take up costs a single load.
#pragma once

#include <atomic>

#include "host_calls.h"

enum StepRequest : unsigned {
  request_stop_bit = 1,
  request_memory_bit = 2,
  request_pause_bit = 4,
  request_auto_display_bit = 8,
};

// The requests that wait; read inline at every step end.
extern std::atomic<unsigned> step_requests;

inline bool step_requested() { return step_requests.load(std::memory_order_relaxed) != 0; }
inline bool requested(StepRequest request) { return (step_requests.load() & request) != 0; }
// Sets or clears a request; safe inside a signal handler.
inline void set_request(StepRequest request, bool on) {
  if (on)
    step_requests.fetch_or(request);
  else
    step_requests.fetch_and(~unsigned(request));
}

// The stop and the exhausted memory of another thread are asked for by hosts, through the calls
// host_calls.h declares (request_stop, note_out_of_memory and the tests of both).
// Forgets a stop and exhausted memory, for a new run (or a test).
void clear_stop_requests();
