// The GL driver's threads: how many Mesa's software renderer starts, the room their stacks
// take, and the count it is given under a limit on the address space.
#include "driver_threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// The driver's own setting of its thread count, and the most threads of each kind it starts.
constexpr const char* thread_count_setting = "LP_NUM_THREADS";
constexpr std::size_t most_threads = 32;
// What the context takes beside the stacks, measured with room to spare.
constexpr std::size_t context_margin = std::size_t(16) << 20;

bool address_space_limited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

std::size_t cores() {
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::size_t(CPU_COUNT(&usable));
  return std::thread::hardware_concurrency();
}

// The driver's thread count of each kind: the setting where it is a number, else one a core,
// and none on a machine of one core, where the driver draws on the calling thread.
std::size_t driver_thread_count() {
  if (const char* chosen = std::getenv(thread_count_setting)) {
    std::size_t count = 0;
    const char* end = chosen + std::strlen(chosen);
    const auto [stop, failed] = std::from_chars(chosen, end, count);
    if (failed == std::errc() && stop == end && stop != chosen) return std::min(count, most_threads);
  }
  const std::size_t n = cores();
  return n > 1 ? std::min(n, most_threads) : 0;
}

// A thread's stack as the threads of the process get it by default, with its guard page.
std::size_t thread_stack_room() {
  pthread_attr_t defaults;
  std::size_t stack = std::size_t(8) << 20, guard = 4096;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &stack);
    pthread_attr_getguardsize(&defaults, &guard);
    pthread_attr_destroy(&defaults);
  }
  return stack + guard;
}

}  // namespace

void keep_driver_threads_few() {
  if (address_space_limited()) setenv(thread_count_setting, "0", 0);  // a count of the user stays
}

std::size_t room_for_the_driver() {
  return (2 * driver_thread_count() + 1) * thread_stack_room() + context_margin;
}
