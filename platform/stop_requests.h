// Requests to end the program, made from any thread (the window, a stop signal, a failed
// allocation on the window thread) and honoured by the logic thread at its next step end.
#pragma once

// Asks the program to stop at its next step end; safe inside a signal handler.
void request_stop();
bool stop_requested();
// Another thread ran out of memory: the logic thread reports it at its next step end, or at
// once while it waits for a typed answer or the end of a pause.
void note_out_of_memory();
bool out_of_memory_noted();
// Forgets both requests, for a new run (or a test).
void clear_stop_requests();
