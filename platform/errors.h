// The numbered errors of the platform and the step model every caller runs under:
// a failing operation records its error, later operations of the same step do nothing,
// and the end of the step reports the error in a Yes/No box (Yes goes on, No stops).
#pragma once

#include <string>

enum ErrorNumber : int {
  error_overflow = 6,
  error_subscript_out_of_range = 9,
  error_bad_file_name_or_number = 52,
  error_file_not_found = 53,
  error_bad_file_mode = 54,
  error_input_past_end_of_file = 62,
  error_device_unavailable = 68,
  error_permission_denied = 70,
  error_path_file_access = 75,
  error_path_not_found = 76,
  error_invalid_handle = 258,
};

// The message shown for an error number ("" for a number the table does not hold).
const char* error_message(int number);

// Records an error unless one is already pending in this step (then it is dropped).
void raise_error(int number);
// True while the current step has recorded an error; operations then do nothing.
bool error_pending();
// The pending error's number, 0 when none.
int pending_error();

// Ends a step: honours a pause or stop request, shows the automatic display when it is due,
// and reports a pending error in the box titled "Unhandled Error #" + number.
// Yes clears the error and returns; No stops the program.
void end_step(unsigned step_number);
// Ends a step whose result is a test: the test counts as true when its evaluation failed.
bool end_test_step(unsigned step_number, bool value);

// The process's exit status: 0 when the user ended the program, another value when it ended
// because it could not go on.
enum ExitStatus : int {
  exit_ended_by_user = 0,
  exit_out_of_memory = 1,
  exit_display_failed = 2,  // the window's display failed or its connection was lost
  exit_stop_forced = 3,     // a stop was asked for and the logic thread, stuck, did not end
};

// Asks the program to stop at its next step end (from any thread).
void request_stop();
bool stop_requested();
// Ends the program at once: open files are closed (a file being written keeps its old contents).
[[noreturn]] void stop_program();
// Ends the program after the box titled "Critical Error #1" with the text "Out of memory".
// Exhausted memory unwinds as std::bad_alloc to the top of the logic thread (run_logic), so no
// lock is held when the box is shown.
[[noreturn]] void out_of_memory();
// Another thread ran out of memory: the logic thread reports it at its next step end, or at
// once while it waits for a typed answer or the end of a pause.
void note_out_of_memory();
bool out_of_memory_noted();
// Runs the tool's logic on the logic thread until it ends the program; exhausted memory
// anywhere inside it is reported by out_of_memory.
[[noreturn]] void run_logic(void (*program)());

// Forgets a pending error and a stop request; a new run (or a test) starts clean.
void reset_error_state();

// Each source file that runs steps defines STEP_BASE (a distinct multiple of 1000), so a step's
// number, STEP_BASE + its line, is unique in the program and stays stable between builds.
#define STEP(statement)                  \
  do {                                   \
    if (!error_pending()) { statement; } \
    end_step(STEP_BASE + __LINE__);      \
  } while (0)
#define STEP_TEST(condition) end_test_step(STEP_BASE + __LINE__, (condition))
