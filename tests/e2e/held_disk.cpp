// The disk that stops answering: the FUSE file system run as a child of the test.
#include "held_disk.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

namespace {

dev_t device_of(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

}  // namespace

HeldDisk::HeldDisk(const std::string& folder)
    : folder_(folder), files_(folder_ + "-files"), hold_(folder_ + "-hold"), held_(folder_ + "-held") {
  fs::rename(folder_, files_);
  fs::create_directory(folder_);
  pid_ = fork();
  if (pid_ == 0) {
    // Should the test process die, the file system goes too, and with it the mount.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(TW_HELD_WRITES_FS, TW_HELD_WRITES_FS, files_.c_str(), hold_.c_str(), held_.c_str(),
          folder_.c_str(), "-f", "-o", "auto_unmount", static_cast<char*>(nullptr));
    _exit(127);
  }
  wait_until([&] { return mounted(); });
}

HeldDisk::~HeldDisk() {
  let_writes_go();
  if (pid_ < 0) return;
  int status = 0;
  run_tool({"fusermount3", "-u", folder_}, &status);
  if (status != 0) run_tool({"fusermount3", "-u", "-z", folder_});
  const bool ended = wait_until([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool HeldDisk::mounted() const { return device_of(folder_) != device_of(files_); }

void HeldDisk::hold_writes() { std::ofstream(hold_) << "held\n"; }

void HeldDisk::let_writes_go() { fs::remove(hold_); }

// The held file, whole once it is there, holds the thread's id.
pid_t HeldDisk::held_thread() const {
  pid_t thread = 0;
  std::ifstream(held_) >> thread;
  return thread;
}

}  // namespace e2e
