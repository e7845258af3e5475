// The cores the real program uses while it waits for a typed answer: at the start-up prompt
// and in the save dialogue (F2), each over 10 s, read from the process's CPU time under the
// end-to-end harness's private X server.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "editor_checks.h"
#include "harness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto measured_period = std::chrono::seconds(10);
constexpr double target_cores = 0.05;

// The process's user and system time so far, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command name, which stands in parentheses; utime and stime are the
  // 14th and 15th fields of the line.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// The cores the program used over the measured period, doing nothing else meanwhile.
double cores_used_while_waiting(pid_t pid) {
  const double cpu_before = cpu_seconds(pid);
  const auto before = Clock::now();
  std::this_thread::sleep_for(measured_period);
  const double wall = std::chrono::duration<double>(Clock::now() - before).count();
  return (cpu_seconds(pid) - cpu_before) / wall;
}

void print_figure(const char* where, double cores) {
  std::printf("cores used over 10 s %s: %.3f (target at most %.2f)\n", where, cores, target_cores);
  std::fflush(stdout);
}

bool fail(const char* what) {
  std::fprintf(stderr, "idle benchmark: %s\n", what);
  return false;
}

bool measure() {
  e2e::ProgramRun run(TW_TARNWICK, {{"cave.zelk", "TILEDATA_START\r\n0,0,0,0,2,1\r\nred,blue\r\n"},
                                    {"red.png", e2e::png(32, 32, 0xFF0000u)},
                                    {"blue.png", e2e::png(32, 32, 0x0000FFu)},
                                    {"../writetile.png", e2e::png(4, 4, 0x00FF00u)}});
  const unsigned long window = run.find_window("Tarnwick");
  if (window == 0) return fail("no window titled Tarnwick");
  run.focus(window);
  if (!e2e::wait_for_row_text(run, window, "Operate on file?: ")) return fail("no prompt");
  print_figure("at the start-up prompt", cores_used_while_waiting(run.pid()));
  run.type("cave");
  run.xdotool("key Return");
  if (!e2e::wait_for_row_text(run, window, "OFFSET:    X    |    Y")) return fail("no status panel");
  run.xdotool("key F2");
  if (!e2e::wait_for_dialogue(run, window, "SAVE FILE  ... leave empty to keep using cave"))
    return fail("no dialogue");
  print_figure("in the save dialogue", cores_used_while_waiting(run.pid()));
  run.close_window(window);
  return run.wait_for_exit() == 0 || fail("the program did not end by itself");
}

}  // namespace

int main() { return measure() ? 0 : 1; }
