// The step scheduler: the tool's logic runs as steps, and the end of each step honours a
// pause, shows the automatic display when it is due, reports a pending error in the box
// titled "Unhandled Error #" + number (Yes goes on, No stops) and honours a stop request.
// It also ends the program, for a stop or for exhausted memory.
#pragma once

#include "errors.h"
#include "host_calls.h"
#include "step_requests.h"

// The end of a step with something to take up: honours a pause, shows the automatic display
// when it is due, reports a pending error (Yes clears it and returns, No stops the program),
// and honours exhausted memory elsewhere or a stop request.
void finish_step(unsigned step_number);
// Ends a step; one with nothing to take up ends at once.
inline void end_step(unsigned step_number) {
  if (error_pending() || step_requested()) finish_step(step_number);
}
// Ends a step whose result is a test: the test counts as true when its evaluation failed.
bool end_test_step(unsigned step_number, bool value);

// Ends the program at once: open files are closed (a file being written keeps its old contents).
[[noreturn]] void stop_program();
// Ends the program after the box titled "Critical Error #1" with the text "Out of memory".
// Exhausted memory unwinds as std::bad_alloc to the top of the logic thread (run_logic), so no
// lock is held when the box is shown.
[[noreturn]] void out_of_memory();

// Each source file that runs steps defines STEP_BASE (a distinct multiple of 1000), so a step's
// number, STEP_BASE + its line, is unique in the program and tells the file and line of the
// step (so it moves when lines are added above the step).
// A step is skipped while an error is pending (an operation outside any step raised it).
#define STEP(...)                   \
  do {                              \
    if (!error_pending()) {         \
      __VA_ARGS__;                  \
    }                               \
    end_step(STEP_BASE + __LINE__); \
  } while (0)
#define STEP_TEST(...) end_test_step(STEP_BASE + __LINE__, (__VA_ARGS__))
