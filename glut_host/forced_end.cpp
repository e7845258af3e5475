// The end that no file can hold up: the clean-up runs on a thread of its own, and the process
// ends after a bounded wait for it.
#include "forced_end.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <semaphore>
#include <thread>

#include "host_calls.h"

namespace {

// Long enough for a clean-up on a disk that answers, short against the grace period before it.
constexpr auto clean_up_limit = std::chrono::milliseconds(500);

// Counting: two ends at once (a stop and a lost display) may each post their clean-up.
std::counting_semaphore<> cleaned_up{0};

void clean_up() {
  // A thread stuck in a write holds the file's inode, and removing the file waits for it.
  drop_writing_at_forced_end();
  std::fflush(stdout);
  cleaned_up.release();
}

}  // namespace

void end_without_waiting(int status) {
  try {
    std::thread(clean_up).detach();
    cleaned_up.try_acquire_for(clean_up_limit);
  } catch (const std::exception&) {
    // No thread to be had (no memory left): the process ends without the clean-up.
  }
  std::_Exit(status);
}
