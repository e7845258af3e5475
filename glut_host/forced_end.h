// Ending the process from a thread other than the logic thread, which may be stuck inside a
// file that never answers: the stop watchdog's end and the end of a lost display.
#pragma once

// Drops a file being written and flushes the output, both on a thread of their own, since
// either may block on such a file; then ends the process with the status once they are done,
// or after a short wait whether they are done or not.
[[noreturn]] void end_without_waiting(int status);
