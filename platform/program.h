// The program's entry: makes the program's own folder the current one, starts the window
// and runs the tool's logic on a thread of its own until it stops.
#pragma once

// Makes SIGTERM, SIGINT and SIGHUP a stop request, honoured at the next step end.
void install_stop_signals();

// Never returns; program is run on the logic thread.
[[noreturn]] void run_program(int argc, char** argv, void (*program)());
