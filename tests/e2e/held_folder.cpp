// The held folder's watch: the checks the system asks before a file's content is touched,
// answered on a thread of the test, which keeps the held ones until it is told to let go.
#include "held_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace e2e {

namespace {

// The check before a file's content is read or changed, newer than some systems' headers.
#ifndef FAN_PRE_ACCESS
constexpr uint64_t FAN_PRE_ACCESS = 0x00100000;
#endif

// True when the thread is in a call that reads a file; a check for any other call (a write,
// a length cut or space reserved) is for a change.
bool reads_a_file(pid_t thread) {
  long call = -1;
  std::ifstream("/proc/" + std::to_string(thread) + "/syscall") >> call;
  return call == SYS_read || call == SYS_pread64 || call == SYS_readv || call == SYS_preadv ||
         call == SYS_preadv2;
}

// An answer the system refuses is for a check whose thread is gone: nothing waits for it.
void allow(int watch, int file) {
  const fanotify_response answer{file, FAN_ALLOW};
  [[maybe_unused]] const ssize_t answered = write(watch, &answer, sizeof answer);
  close(file);
}

}  // namespace

HeldFolder::HeldFolder(const std::string& folder)
    : watch_(fanotify_init(FAN_CLASS_PRE_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_TID,
                           O_RDONLY | O_LARGEFILE | O_CLOEXEC)) {
  if (watch_ < 0) return;
  if (fanotify_mark(watch_, FAN_MARK_ADD, FAN_PRE_ACCESS | FAN_EVENT_ON_CHILD, AT_FDCWD,
                    folder.c_str()) != 0) {
    close(watch_);
    watch_ = -1;
    return;
  }
  answering_ = std::thread([this] { answer_checks(); });
}

HeldFolder::~HeldFolder() {
  if (!watching()) return;
  ending_ = true;
  answering_.join();
  close(watch_);
}

void HeldFolder::answer_checks() {
  std::vector<int> held;  // the files of the checks kept waiting
  const auto let_go = [&] {
    for (const int file : held) allow(watch_, file);
    held.clear();
  };
  while (!ending_) {
    pollfd ready{watch_, POLLIN, 0};
    if (poll(&ready, 1, 10) > 0) {
      alignas(fanotify_event_metadata) char checks[4096];
      ssize_t length = read(watch_, checks, sizeof checks);
      for (auto* check = reinterpret_cast<fanotify_event_metadata*>(checks); FAN_EVENT_OK(check, length);
           check = FAN_EVENT_NEXT(check, length)) {
        if (check->fd < 0) continue;
        if (holding_ && !reads_a_file(check->pid)) {
          held_thread_ = check->pid;
          held.push_back(check->fd);
        } else {
          allow(watch_, check->fd);
        }
      }
    }
    if (!holding_) let_go();
  }
  let_go();
}

}  // namespace e2e
