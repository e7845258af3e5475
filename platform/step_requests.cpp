// The requests word of the step ends, and the semaphore every stop request posts.
#include "step_requests.h"

#include <semaphore.h>

static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler sets a request");

// The automatic display is on at start.
std::atomic<unsigned> step_requests{request_auto_display_bit};

namespace {

// A signal handler may post a semaphore (sem_post is safe there) but cannot wake a condition
// variable: the thread that waits for a stop sleeps on this.
struct StopSemaphore {
  StopSemaphore() { sem_init(&posted, 0, 0); }
  sem_t posted;
};
StopSemaphore stop_semaphore;

}  // namespace

void request_stop() {
  set_request(request_stop_bit, true);
  sem_post(&stop_semaphore.posted);
}

bool stop_requested() { return requested(request_stop_bit); }

void note_out_of_memory() { set_request(request_memory_bit, true); }

bool out_of_memory_noted() { return requested(request_memory_bit); }

void wait_for_stop_request() {
  // Waits again after a signal, and after a post whose stop has since been forgotten.
  while (sem_wait(&stop_semaphore.posted) != 0 || !stop_requested()) {}
}

void clear_stop_requests() {
  set_request(request_stop_bit, false);
  set_request(request_memory_bit, false);
  while (sem_trywait(&stop_semaphore.posted) == 0) {}
}
