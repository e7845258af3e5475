// The real window host, with the probe program, meeting faults: memory filled to its last
// byte while the program runs, a display that takes no second connection, and a start where
// the system cannot tell the file the process runs, so only argv[0] tells the program's folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "process_status.h"

// Last: Xlib's macros (None, Bool) would break the headers after it.
#include <X11/Xlib.h>

namespace {

using e2e::ProgramRun;

// The probe takes all but the last page of the address space that its limit leaves and keeps
// it, so nothing is given back as the exhaustion unwinds: the critical box still comes, and the
// program ends with status 1. (That the box's room is given back before the box is shown, the
// unit tests of the reserve check.)
TEST(FilledMemory, StillEndsWithTheCriticalBoxAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own and ends the process itself";
#endif
  ProgramRun run(TW_PROBE);
  const unsigned long window = run.find_window("Tarnwick");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(run.wait_for_line("ready"));
  const rlim_t limit = status_value(run.pid(), "VmSize") + (rlim_t(64) << 20);
  const rlimit both{limit, limit};
  ASSERT_EQ(prlimit(run.pid(), RLIMIT_AS, &both, nullptr), 0);
  run.focus(window);
  run.xdotool("key f");
  ASSERT_TRUE(run.wait_for_line("filled"));
  const unsigned long box = run.find_window("Critical Error #1");
  ASSERT_NE(box, 0u) << "no box";
  run.focus(box);
  run.xdotool("key Return");
  EXPECT_EQ(run.wait_for_exit(), 1);
}

// Connections to the display held by the test, all but as many as are to be left free.
class HeldConnections {
 public:
  explicit HeldConnections(int left_free) {
    while (Display* d = XOpenDisplay(nullptr)) held_.push_back(d);
    for (int i = 0; i < left_free && !held_.empty(); ++i) {
      XCloseDisplay(held_.back());
      held_.pop_back();
    }
    // The server has let go of a closed connection once a new one gets through.
    if (Display* d = XOpenDisplay(nullptr)) XCloseDisplay(d);
  }
  ~HeldConnections() {
    for (Display* d : held_) XCloseDisplay(d);
  }
  bool any() const { return !held_.empty(); }

 private:
  std::vector<Display*> held_;
};

TEST(SecondConnection, ADisplayThatTakesNoSecondConnectionEndsWithStatus2AndSaysSo) {
  e2e::SecondXServer display({"-maxclients", "64"});
  const HeldConnections held(1);  // room for the window's own connection alone
  ASSERT_TRUE(held.any());
  ProgramRun run(TW_PROBE);
  EXPECT_EQ(run.wait_for_exit(), 2);
  EXPECT_NE(run.error_output().find("Tarnwick: cannot open a second connection to the display"),
            std::string::npos)
      << run.error_output();
}

// Starts the program with /proc taken away from its view: the system cannot tell it the file
// it runs. (AddressSanitizer reads its memory map from /proc, so it cannot run so.)
e2e::StartUp without_proc(const std::string& started_as) {
  return {[] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
              _exit(124);
          },
          started_as};
}

TEST(ProgramFolderE2E, WithoutTheRunningFileTheFolderOfArgv0IsTheProgramsFolder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs /proc";
#endif
  // Started from the folder above its own, by a path relative to it.
  ProgramRun run(TW_PROBE, {}, std::nullopt, without_proc("run/tw_probe"));
  ASSERT_TRUE(run.wait_for_line("ready")) << run.error_output();
  EXPECT_TRUE(run.wait_for_line("folder " + run.folder()));
  run.close_window(run.find_window("Tarnwick"));
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST(ProgramFolderE2E, WhenNeitherTellsItTheProgramEndsWithStatus4AndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs /proc";
#endif
  // A bare name, as a start through PATH gives.
  ProgramRun run(TW_PROBE, {}, std::nullopt, without_proc("tw_probe"));
  EXPECT_EQ(run.wait_for_exit(), 4);
  EXPECT_EQ(run.error_output(), "Tarnwick: cannot find the folder that holds the program\n");
  EXPECT_TRUE(run.output_lines().empty());
}

}  // namespace
