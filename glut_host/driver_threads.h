// The GL driver's threads. Mesa's software renderer starts, as it creates the GL context, two
// threads for every core the process may run on and one more, each with the default thread
// stack (8 MB under the usual stack limit): under a limit on the address space it may find no
// room for them, and then crashes or waits forever for a thread that never started.
#pragma once

#include <cstddef>

// Under a limit on the address space, when the user has not chosen the driver's thread count
// (LP_NUM_THREADS), has the driver draw on the window thread itself, as it does on a machine
// of one core: it then starts one thread of its own on any machine, and the program needs
// hundreds of megabytes less on a machine of many cores. It changes the environment, so it is
// called before any other thread starts, and before the driver is loaded.
void keep_driver_threads_few();

// The address space the driver takes as it creates the GL context: the stacks of its threads
// and a margin for the rest of the context.
std::size_t room_for_the_driver();
