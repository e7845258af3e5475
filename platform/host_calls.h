// What a host calls in the platform, and from which thread: the other half of the contract
// that host.h begins. A host starts the tool, feeds the key and mouse queues from its window,
// passes on stop requests, and may end the process itself while the logic thread is stuck.
#pragma once

#include "font.h"
#include "key_codes.h"
#include "memory_reserve.h"

// Starting, on the host's main thread: install the host (host.h's set_host), hold the room
// of the critical box (box_memory_reserve().hold) while memory is there, then run the tool on
// a thread of its own, the logic thread: run_logic never returns, and exhausted memory inside
// it is reported in the critical box and ends with status 1. A host may hold room of its own
// for a moment of need with a MemoryReserve, and draw its own boxes in the console's font
// (font_8x16).
[[noreturn]] void run_logic(void (*program)());

// The process's exit status: Host::end_program gets the first two, and a host that ends the
// process itself uses the others.
enum ExitStatus : int {
  exit_ended_by_user = 0,
  exit_out_of_memory = 1,
  exit_display_failed = 2,     // the window's display failed or its connection was lost
  exit_stop_forced = 3,        // a stop was asked for and the logic thread, stuck, did not end
  exit_no_program_folder = 4,  // the folder that holds the program file was not found at start
};

// Input, from any thread: a key press (dropped when 15 wait), a key held or let go (by its
// held code), the pause key, and a mouse event with its position and the buttons held after it.
void post_key_press(Key key, char character, int modifiers, char unshifted = 0);
void set_key_held(int code, bool down);
void post_pause();
enum MouseButtons : int { button_left = 1, button_right = 2, button_middle = 4 };
void post_mouse_event(int x, int y, int buttons);

// Requests to the logic thread, from any thread: a stop (closed window, a break key, a stop
// signal: safe inside a signal handler), honoured at its next step end or at once in a wait;
// and memory that ran out on a host thread, reported at its next step end or at once in a
// wait. A host's own waits for the logic thread end on both: a host that notes exhausted
// memory wakes its wait_for_input after it, as it does for input.
void request_stop();
bool stop_requested();
void note_out_of_memory();
bool out_of_memory_noted();
// For one host thread that watches for stops: sleeps until a stop is asked for.
void wait_for_stop_request();

// From a host thread ending the process while the logic thread may be stuck inside a file
// operation: drops the file being written without taking any lock (a named replacement is
// removed, and nothing more is written to any file). It can block on a disk that does not
// answer, so it is best run on a thread of its own with a bounded wait. The process ends
// right after.
void drop_writing_at_forced_end();
