// The requests word of the step ends.
#include "step_requests.h"

static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler sets a request");

// The automatic display is on at start.
std::atomic<unsigned> step_requests{request_auto_display_bit};

void clear_stop_requests() {
  set_request(request_stop_bit, false);
  set_request(request_memory_bit, false);
}
