// The end of every step, and the ends of the program: a stop, and exhausted memory.
#include "step_scheduler.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "display.h"
#include "host.h"
#include "keyboard.h"
#include "memory_reserve.h"
#include "text_file.h"

namespace {

void report_pending_error(unsigned step_number) {
  const int number = pending_error();
  clear_pending_error();
  const std::string title = "Unhandled Error #" + std::to_string(number);
  char text[256];
  std::snprintf(text, sizeof text, "Line: %u (in %s)\n%s%s", step_number, "main module",
                error_message(number), "\nContinue?");
  if (!host().ask_yes_no(title, text)) stop_program();
}

}  // namespace

void finish_step(unsigned step_number) {
  honour_pause();
  refresh_if_due();
  if (error_pending()) report_pending_error(step_number);
  if (out_of_memory_noted()) out_of_memory();
  if (stop_requested()) stop_program();
}

bool end_test_step(unsigned step_number, bool value) {
  const bool result = value || error_pending();
  end_step(step_number);
  return result;
}

void stop_program() {
  close_all_files();
  host().end_program(exit_ended_by_user);
  std::abort();  // a host's end_program never returns
}

void out_of_memory() {
  close_all_files();
  // The box needs a little memory of its own, held back for it since the start; should even
  // that not be enough, the program ends all the same.
  box_memory_reserve().give_back();
  try {
    host().tell_critical("Critical Error #1", "Out of memory");
  } catch (const std::bad_alloc&) {}
  host().end_program(exit_out_of_memory);
  std::abort();  // a host's end_program never returns
}

void run_logic(void (*program)()) {
  try {
    program();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
  stop_program();  // the tool's logic has no end of its own; should it return, end cleanly
}
