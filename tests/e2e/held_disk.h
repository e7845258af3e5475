// A disk that stops answering on command: a FUSE file system mounted over a folder of the
// test, which shows the folder's files from a folder beside it, with their own inode numbers,
// and holds every write while it is told to, as a disk or a hard network mount that no longer
// answers does. It tells the test which thread a held write stopped. It has no unnamed files,
// and an ordinary user can mount it.
#pragma once

#include <sys/types.h>

#include <string>

#include "write_hold.h"

namespace e2e {

class HeldDisk final : public WriteHold {
 public:
  // Moves the files of the folder (named without a closing slash) into a folder beside it and
  // mounts the file system over the folder, then waits until the files show through it.
  explicit HeldDisk(const std::string& folder);
  // Lets held writes go on, unmounts the file system (lazily while it is still in use) and
  // waits for its end; a mount left by a test process that died goes with the file system.
  ~HeldDisk() override;
  HeldDisk(const HeldDisk&) = delete;
  HeldDisk& operator=(const HeldDisk&) = delete;

  // False when the file system did not come up.
  bool mounted() const;
  // The folder that holds the files themselves, beside the mount.
  const std::string& files() const { return files_; }
  void hold_writes() override;
  void let_writes_go() override;
  pid_t held_thread() const override;

 private:
  std::string folder_, files_, hold_, held_;
  pid_t pid_ = -1;
};

}  // namespace e2e
