// Every way the FreeGLUT host ends the process. None runs atexit handlers: the window thread
// may be inside FreeGLUT, whose own clean-up would run against it. Every end but the logic
// thread's own comes from a thread that cannot know where the logic thread is, which may be
// stuck inside a file that never answers: the clean-up then runs on a thread of its own, and
// the process ends after a bounded wait for it.
#include "process_end.h"

#include <sys/resource.h>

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

// Drops a file being written and flushes the output, both on a thread of their own, since
// either may block on such a file; then ends the process with the status once they are done,
// or after a short wait whether they are done or not.
[[noreturn]] void end_without_waiting(int status) {
  try {
    std::thread(clean_up).detach();
    cleaned_up.try_acquire_for(clean_up_limit);
  } catch (const std::exception&) {
    // No thread to be had (no memory left): the process ends without the clean-up.
  }
  std::_Exit(status);
}

void say(const char* message) { std::fprintf(stderr, "Tarnwick: %s\n", message); }

}  // namespace

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void end_out_of_memory_before_window(const char* message) {
  std::fprintf(stderr, "Tarnwick: out of memory: %s\n", message);
  // The logic thread may run already, inside a file that never answers.
  end_without_waiting(exit_out_of_memory);
}

void end_for_failed_display(const char* message) {
  say(message);
  // Under a limit on the address space the display's driver may have met it.
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    std::fprintf(stderr, "Tarnwick: the address space is limited to %llu MB, %s\n",
                 static_cast<unsigned long long>(limit.rlim_cur >> 20),
                 "which may be too little for the display");
  end_without_display();
}

void end_without_display() { end_without_waiting(exit_display_failed); }

void end_stuck_program() { end_without_waiting(exit_stop_forced); }

void end_without_program_folder() {
  say("cannot find the folder that holds the program");
  std::_Exit(exit_no_program_folder);
}
