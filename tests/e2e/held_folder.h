// A folder of the real disk whose writes wait on command: a watch on the folder (fanotify's
// checks before a file's content is touched) answers every read at once and, while it is told
// to hold, keeps every call that changes a file of the folder waiting. The folder keeps all
// its file system has, unnamed files and file locks among them, and the test knows which
// thread of the program a held write stopped: a save is met at a known write, however slow
// the machine.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

#include "write_hold.h"

namespace e2e {

class HeldFolder final : public WriteHold {
 public:
  // Watches the folder's files from now on: those opened before are not held.
  explicit HeldFolder(const std::string& folder);
  // Lets held writes go on and ends the watch.
  ~HeldFolder() override;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // False when the system gave no such watch: it needs the superuser, Linux 6.14 or later and
  // a file system that allows checks before content is touched.
  bool watching() const { return watch_ >= 0; }
  void hold_writes() override { holding_ = true; }
  void let_writes_go() override { holding_ = false; }
  pid_t held_thread() const override { return held_thread_; }

 private:
  void answer_checks();

  int watch_ = -1;
  std::atomic<bool> holding_{false}, ending_{false};
  std::atomic<pid_t> held_thread_{0};
  std::thread answering_;
};

}  // namespace e2e
