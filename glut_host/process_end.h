// Every way the FreeGLUT host ends the process, each with its exit status (ExitStatus in
// host_calls.h) and, where the tool cannot go on, its message on standard error.
#pragma once

// Status as given, from the logic thread once its files are closed (Host::end_program): 0
// when the user ended the tool, 1 after the box that reports exhausted memory.
[[noreturn]] void end_process(int status);

// Status 1 after the message: memory ran out before there was a window to show the box in.
[[noreturn]] void end_out_of_memory_before_window(const char* message);
// Status 2 after the message: the display cannot be opened or cannot serve the program.
[[noreturn]] void end_for_failed_display(const char* message);
// Status 2 without a message: the connection to the display was lost.
[[noreturn]] void end_without_display();
// Status 3: a stop was asked for and the logic thread, stuck inside one step, did not end.
[[noreturn]] void end_stuck_program();
// Status 4 after its message: the folder that holds the program file was not found at start.
[[noreturn]] void end_without_program_folder();
