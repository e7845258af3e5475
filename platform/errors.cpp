// The error table, the pending error of the current step and the end-of-step report.
#include "errors.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "display.h"
#include "host.h"
#include "keyboard.h"
#include "text_file.h"

namespace {

struct ErrorEntry {
  int number;
  const char* message;
};

constexpr ErrorEntry error_table[] = {
    {error_overflow, "Overflow"},
    {error_subscript_out_of_range, "Subscript out of range"},
    {error_bad_file_name_or_number, "Bad file name or number"},
    {error_file_not_found, "File not found"},
    {error_bad_file_mode, "Bad file mode"},
    {error_input_past_end_of_file, "Input past end of file"},
    {error_device_unavailable, "Device unavailable"},
    {error_permission_denied, "Permission denied"},
    {error_path_file_access, "Path/File access error"},
    {error_path_not_found, "Path not found"},
    {error_invalid_handle, "Invalid handle"},
};

// Only the logic thread raises and reports errors.
int pending = 0;
std::atomic<bool> stop_flag{false};
std::atomic<bool> memory_ran_out{false};

void report_pending_error(unsigned step_number) {
  const int number = pending;
  pending = 0;
  const std::string title = "Unhandled Error #" + std::to_string(number);
  char text[256];
  std::snprintf(text, sizeof text, "Line: %u (in %s)\n%s%s", step_number, "main module",
                error_message(number), "\nContinue?");
  if (!host().ask_yes_no(title, text)) stop_program();
}

}  // namespace

const char* error_message(int number) {
  for (const ErrorEntry& entry : error_table)
    if (entry.number == number) return entry.message;
  return "";
}

void raise_error(int number) {
  if (pending == 0) pending = number;
}

bool error_pending() { return pending != 0; }

int pending_error() { return pending; }

void end_step(unsigned step_number) {
  honour_pause();
  refresh_if_due();
  if (pending != 0) report_pending_error(step_number);
  if (out_of_memory_noted()) out_of_memory();
  if (stop_requested()) stop_program();
}

bool end_test_step(unsigned step_number, bool value) {
  const bool result = value || error_pending();
  end_step(step_number);
  return result;
}

void request_stop() { stop_flag = true; }

bool stop_requested() { return stop_flag; }

void stop_program() {
  close_all_files();
  host().end_program(exit_ended_by_user);
  std::abort();  // a host's end_program never returns
}

void out_of_memory() {
  close_all_files();
  // The box needs a little memory of its own; without it the program ends all the same.
  try {
    host().tell_critical("Critical Error #1", "Out of memory");
  } catch (const std::bad_alloc&) {
  }
  host().end_program(exit_out_of_memory);
  std::abort();  // a host's end_program never returns
}

void note_out_of_memory() { memory_ran_out = true; }

bool out_of_memory_noted() { return memory_ran_out; }

void run_logic(void (*program)()) {
  try {
    program();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  stop_program();  // the tool's logic has no end of its own; should it return, end cleanly
}

void reset_error_state() {
  pending = 0;
  stop_flag = false;
  memory_ran_out = false;
}
