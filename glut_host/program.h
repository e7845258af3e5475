// The program's entry: makes the program's own folder the current one, starts the window
// and runs the tool's logic on a thread of its own until it stops.
#pragma once

// Makes SIGTERM, SIGINT and SIGHUP a stop request, honoured at the next step end.
void install_stop_signals();
// Once a stop is asked for, wakes the logic thread's waits and gives it about two seconds to
// end the program; a logic thread stuck inside one step (a file that never answers) cannot, so
// this thread then ends the process itself, without waiting on any file.
void start_stop_watchdog();

// Never returns; program is run on the logic thread.
[[noreturn]] void run_program(int argc, char** argv, void (*program)());
