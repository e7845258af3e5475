// The platform's state as a whole: what its modules keep between calls (the pending error and
// the stop requests, the open file, the picture table and the screen, the automatic display,
// the console's cursor and colour, the key and mouse queues).
#pragma once

// Puts all of it back as it is at start, for a new run: no pending error or stop request, no
// open file (one being written is dropped), no picture and no screen, the automatic display
// on, the cursor at row 1, column 1 in white, and empty key and mouse queues.
void reset_platform();
