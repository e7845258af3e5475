// The real window host, with the probe program, meeting faults: memory filled to its last
// byte while the program runs, a limit on the address space from the start that the GL
// driver's threads may not fit in, a display that takes no second connection, and a start
// where the system cannot tell the file the process runs, so only argv[0] tells the program's
// folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "machine_needs.h"
#include "probe_frame.h"
#include "process_status.h"

// Last: Xlib's macros (None, Bool) would break the headers after it.
#include <X11/Xlib.h>

namespace {

using e2e::ProgramRun;

// The probe's frame in the window, read at two corners: the driver drew it and swapped.
bool shows_the_frame(const e2e::Screenshot& s) {
  return s.width == 1280 && s.height == 900 && s.at(0, 0) == (probe_pixel(0, 0) & 0xFFFFFF) &&
         s.at(1279, 899) == (probe_pixel(1279, 899) & 0xFFFFFF);
}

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
  // The probe's only frame is drawn at its full size before memory fills: the window thread
  // then draws nothing more until the box is up.
  e2e::Screenshot shot;
  ASSERT_TRUE(run.wait_for_screen(window, shows_the_frame, shot));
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

constexpr rlim_t mb = rlim_t(1) << 20;

// Who chooses the GL driver's thread count: the program, or the user, with the count the
// driver would choose itself on a machine of 8 or of 2 cores. Under a limit the program lets
// the driver draw on the window thread, with no threads of either kind of its own.
struct DriverThreads {
  const char* name;
  const char* chosen;  // the user's LP_NUM_THREADS, or null
  int of_each_kind;
};
constexpr DriverThreads driver_threads[] = {
    {"LeftToTheProgram", nullptr, 0}, {"ChosenAsOnEightCores", "8", 8}, {"ChosenAsOnTwoCores", "2", 2}};

// Started under a limit on its address space from its first instruction on.
e2e::StartUp limited_start(rlim_t limit, const DriverThreads& threads) {
  return {[limit, chosen = threads.chosen] {
            if (chosen != nullptr)
              setenv("LP_NUM_THREADS", chosen, 1);
            else
              unsetenv("LP_NUM_THREADS");
            const rlimit both{limit, limit};
            setrlimit(RLIMIT_AS, &both);
          },
          ""};
}

// What a run came to: its window showed the frame, the critical box came, or it ended.
enum class Reached { frame, critical_box, end, nothing };

// A box can come only once the window is there.
Reached wait_for_window_or_end(ProgramRun& run, unsigned long& window) {
  Reached reached = Reached::nothing;
  e2e::wait_until([&] {
    if (!run.running())
      reached = Reached::end;
    else if (window == 0)
      window = run.find_window("Tarnwick", 0);
    else if (run.find_window("Critical Error #1", 0) != 0)
      reached = Reached::critical_box;
    else {
      try {
        if (shows_the_frame(run.screenshot(window))) reached = Reached::frame;
      } catch (const std::runtime_error&) {  // the window went away with the program
      }
    }
    return reached != Reached::nothing;
  });
  return reached;
}

// Runs the probe until its window shows the frame, reads its peak address space, and closes
// it: it ends with status 0.
void run_to_the_frame(const e2e::StartUp& start_up, rlim_t& peak) {
  ProgramRun run(TW_PROBE, {}, std::nullopt, start_up);
  unsigned long window = 0;
  ASSERT_TRUE(wait_for_window_or_end(run, window) == Reached::frame) << run.error_output();
  peak = status_value(run.pid(), "VmPeak");
  run.close_window(window);
  EXPECT_EQ(run.wait_for_exit(), 0);
}

// Ends the run as the user would: a close once the frame shows, OK in the critical box. Every
// run must end with status 0 after the close, or 1 or 2 with a message: on standard error, or
// the critical box.
void expect_a_proper_end(ProgramRun& run) {
  unsigned long window = 0;
  const Reached reached = wait_for_window_or_end(run, window);
  ASSERT_TRUE(reached != Reached::nothing)
      << (window == 0 ? "no window and no end" : "a window that shows no frame");
  if (reached == Reached::frame) {
    run.close_window(window);
    EXPECT_EQ(run.wait_for_exit(), 0);
  } else if (reached == Reached::critical_box) {
    const unsigned long box = run.find_window("Critical Error #1");
    run.focus(box);
    run.xdotool("key Return");
    EXPECT_EQ(run.wait_for_exit(), 1);
  } else {
    const int status = run.wait_for_exit();
    EXPECT_TRUE(status == 1 || status == 2) << "status " << status << " (-1 for a signal)";
    EXPECT_NE(run.error_output().find("Tarnwick: "), std::string::npos) << run.error_output();
  }
}

// A part of the sweep over the limits on the address space for one choice of the driver's
// threads, every 2 MB from the peak of a run with room to spare down by the stacks of the
// driver's threads and 48 MB more, up to 16 MB above that peak: the driver's libraries, its
// threads, and what the window needs after them.
struct SweepPart {
  const DriverThreads* threads;
  int index;
  friend void PrintTo(const SweepPart& p, std::ostream* out) {
    *out << p.threads->name << " " << p.index;
  }
};

constexpr rlim_t sweep_step = 2 * mb, part_width = 16 * mb, above_the_peak = 16 * mb;

rlim_t below_the_peak(const DriverThreads& threads) {
  return rlim_t(2 * threads.of_each_kind + 1) * e2e::thread_stack_size() + 48 * mb;
}

std::vector<SweepPart> sweep_parts() {
  std::vector<SweepPart> parts;
  for (const DriverThreads& threads : driver_threads) {
    const rlim_t width = below_the_peak(threads) + above_the_peak;
    for (int i = 0; rlim_t(i) * part_width < width; ++i) parts.push_back({&threads, i});
  }
  return parts;
}

class DriverThreadsUnderALimit : public ::testing::TestWithParam<SweepPart> {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own and ends the process itself";
#endif
  }
};

TEST_P(DriverThreadsUnderALimit, EveryLimitEndsInAWorkingWindowOrWithAMessageNeverASignalOrAHang) {
  const DriverThreads& threads = *GetParam().threads;
  rlim_t peak = 0;
  ASSERT_NO_FATAL_FAILURE(run_to_the_frame(limited_start(rlim_t(64) << 30, threads), peak));
  const rlim_t first = peak - below_the_peak(threads) + rlim_t(GetParam().index) * part_width;
  for (rlim_t limit = first; limit < first + part_width && limit <= peak + above_the_peak;
       limit += sweep_step) {
    SCOPED_TRACE(std::to_string(limit / mb) + " MB, " + std::to_string(peak / mb) +
                 " MB at the peak with room");
    ProgramRun run(TW_PROBE, {}, std::nullopt, limited_start(limit, threads));
    ASSERT_NO_FATAL_FAILURE(expect_a_proper_end(run));
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, DriverThreadsUnderALimit, ::testing::ValuesIn(sweep_parts()),
                         [](const auto& info) {
                           return std::string(info.param.threads->name) + "_" +
                                  std::to_string(info.param.index);
                         });

// Left to the program, the driver's threads do not grow with the cores under a limit: a limit
// that cannot hold two threads a core beyond a run without a limit still opens the window.
TEST(DriverThreads, LeftToTheProgramUnderALimitTheyDoNotGrowWithTheCores) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own and ends the process itself";
#endif
  const DriverThreads& left = driver_threads[0];
  rlim_t peak = 0;
  ASSERT_NO_FATAL_FAILURE(run_to_the_frame(limited_start(RLIM_INFINITY, left), peak));
  cpu_set_t usable;
  ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
  const rlim_t threads_a_core = 2 * rlim_t(CPU_COUNT(&usable)) * e2e::thread_stack_size();
  // The room a frame or two more takes than the peak had when it was read.
  const rlim_t limit = peak - threads_a_core + 24 * mb;
  SCOPED_TRACE(std::to_string(limit / mb) + " MB, " + std::to_string(peak / mb) +
               " MB at the peak without a limit");
  rlim_t peak_under_the_limit = 0;
  EXPECT_NO_FATAL_FAILURE(run_to_the_frame(limited_start(limit, left), peak_under_the_limit));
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

// Starts the program with /proc taken away from its view, in a mount namespace of its own:
// the system cannot tell it the file it runs. (AddressSanitizer reads its memory map from
// /proc, so it cannot run so.)
e2e::StartUp without_proc(const std::string& started_as) {
  return {[] {
            if (!enter_own_mount_namespace() || mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
              _exit(cannot_mount);
          },
          started_as};
}

TEST(ProgramFolderE2E, WithoutTheRunningFileTheFolderOfArgv0IsTheProgramsFolder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs /proc";
#endif
  // Started from the folder above its own, by a path relative to it.
  ProgramRun run(TW_PROBE, {}, std::nullopt, without_proc("run/tw_probe"));
  ASSERT_TRUE(e2e::wait_until([&] { return run.wrote_line("ready") || !run.running(); }))
      << run.error_output();
  if (!run.running() && run.wait_for_exit() == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
  ASSERT_TRUE(run.wrote_line("ready")) << run.error_output();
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
  const int status = run.wait_for_exit();
  if (status == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(run.error_output(), "Tarnwick: cannot find the folder that holds the program\n");
  EXPECT_TRUE(run.output_lines().empty());
}

}  // namespace
