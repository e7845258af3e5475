// What holds the writes into a folder on command, so that a test meets a save part-way at a
// known write of a known thread: a watch on a folder of the real disk (held_folder.h) or a file
// system mounted over the folder (held_disk.h).
#pragma once

#include <sys/types.h>

#include "harness.h"

namespace e2e {

class WriteHold {
 public:
  virtual ~WriteHold() = default;

  // From now on every write into the folder waits.
  virtual void hold_writes() = 0;
  // Lets the held writes and those to come go on.
  virtual void let_writes_go() = 0;
  // The thread held in a write, once one is (0 before).
  virtual pid_t held_thread() const = 0;

  // Waits until a write is held; false after the timeout.
  bool wait_for_held_write(int timeout_ms = patience_ms) const {
    return wait_until([&] { return held_thread() != 0; }, timeout_ms);
  }
};

}  // namespace e2e
