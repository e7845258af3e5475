// What a test needs of the machine that an ordinary user or an older kernel may not have, and
// how it gets it: rights to mount from a user namespace of its own where the system gives one,
// and otherwise a skip that names the need. Each skip is written to the file that
// TARNWICK_SKIP_LOG names, for the summary at the end of scripts/test.sh; where
// TARNWICK_EVERY_TEST is set (as in CI, which has every need) a test fails instead of skipping.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

// The needs a test can skip for, each told in the same words wherever it is met, so that the
// summary counts them together.
inline const std::string need_superuser = "the superuser";
inline const std::string need_mounts =
    "mounts of its own (the superuser, or user namespaces open to an ordinary user)";
inline const std::string need_pre_content_watch =
    "fanotify's checks before content is touched (the superuser, Linux 6.14 or later)";

// True where every test must run: a test that would skip for a need fails.
inline bool every_test_must_run() {
  const char* setting = std::getenv("TARNWICK_EVERY_TEST");
  return setting != nullptr && *setting != '\0';
}

// Adds a line "test<TAB>need" for the current test to the skip log, when there is one.
inline void log_skip(const std::string& need) {
  const char* log = std::getenv("TARNWICK_SKIP_LOG");
  if (log == nullptr || *log == '\0') return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string line =
      std::string(test->test_suite_name()) + "." + test->name() + "\t" + need + "\n";
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

// Ends the current test (or the helper it is used in) as skipped for want of the need, or
// failed where every test must run.
#define SKIP_FOR_WANT_OF(need)                                                                       \
  do {                                                                                               \
    const std::string skip_need = (need);                                                            \
    if (every_test_must_run()) GTEST_FAIL() << "needs " << skip_need << ", and every test must run"; \
    log_skip(skip_need);                                                                             \
    GTEST_SKIP() << "needs " << skip_need;                                                           \
  } while (false)

// What a child process ends with when it cannot mount what it needs (need_mounts).
constexpr int cannot_mount = 98;

// Writes the text into the file of /proc at path; false where that is refused.
inline bool write_proc_file(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  const bool written = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
  if (fd >= 0) close(fd);
  return written;
}

// Gives this process a mount namespace of its own whose mounts no other process sees, and the
// right to mount there: the superuser's own right, or for anyone else a user namespace in
// which its user and group stay what they are. False where the system refuses (some systems
// give no user namespace to an ordinary user).
inline bool enter_own_mount_namespace() {
  const uid_t user = geteuid();
  const gid_t group = getegid();
  if (user == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
             !write_proc_file("/proc/self/setgroups", "deny") ||
             !write_proc_file("/proc/self/uid_map",
                              std::to_string(user) + " " + std::to_string(user) + " 1") ||
             !write_proc_file("/proc/self/gid_map",
                              std::to_string(group) + " " + std::to_string(group) + " 1")) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Gives up every capability of this process: an ordinary user in a user namespace of its own
// is then as ordinary as outside it. False where the system refuses.
inline bool drop_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
  return syscall(SYS_capset, &header, none) == 0;
}
