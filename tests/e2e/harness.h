// The end-to-end harness: a private X server, a program run from a fresh folder of its
// own, keys and mouse through xdotool, exact screenshots through xwd, the close request.
// Every wait is on a condition with a timeout; nothing sleeps a fixed time alone. The X
// server and the program end with the test process, even when it crashes. A test fixture
// calls save_screen_png in its TearDown when the test failed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// A window's pixels as 0xRRGGBB, row 0 at the top.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// How long a wait lasts by default before it counts as failed: generous, since waits end as
// soon as their condition holds, and a sanitizer build beside twice as many busy processes as
// cores took up to 18 s for one wait (a window to show, a screen to change).
constexpr int patience_ms = 60000;

// Polls the condition every 10 ms until it holds (true) or the time is up (false).
bool wait_until(const std::function<bool()>& condition, int timeout_ms = patience_ms);

// Starts the private X server once per test process (auto-repeat off, so a held key gives
// one press) and points DISPLAY at it. Every other call starts it when needed.
void start_x_server();

// A second private X server, for a test that takes the display away under a program or starts
// it with arguments of its own: DISPLAY points at it from its start until it is destroyed.
class SecondXServer {
 public:
  explicit SecondXServer(const std::vector<std::string>& arguments = {});
  ~SecondXServer();
  SecondXServer(const SecondXServer&) = delete;
  SecondXServer& operator=(const SecondXServer&) = delete;
  // Ends the server at once, as a crash of the X server would.
  void end_now();

 private:
  pid_t pid_ = -1;
  std::string previous_display_;
};

// Runs a program found on PATH with these arguments (the first names the program) and
// DISPLAY set, and gives its standard output; its exit status goes into status when given
// (-1 after a signal). A tool still running after timeout_ms is killed.
std::string run_tool(const std::vector<std::string>& arguments, int* status = nullptr,
                     int timeout_ms = patience_ms);

// Parses an xwd file, honouring its bits per pixel, bytes per line and byte order.
Screenshot read_xwd(const std::string& bytes);

// The stack a new thread gets by default, with its guard page, as the threads of a program
// started from here get it: what a thread adds to a program's address space.
std::size_t thread_stack_size();

// The X screen's root window: giving it the focus takes the focus from every program window.
unsigned long root_window();

// Saves the whole X screen as name.png in the folder the tests run in, for a person to look at;
// a test's name serves, also a test of a table's.
void save_screen_png(std::string name);

// How a program run starts, beyond its files and its user.
struct StartUp {
  // Runs in the program's process just before the program file is started, as its user: to
  // put a limit on it, or to take something away from its view of the system.
  std::function<void()> prepare;
  // The path the program is started by, its argv[0], relative to the folder it is started
  // from; the full path of its file when empty.
  std::string started_as;
};

class ProgramRun {
 public:
  // Copies the program file into a fresh temporary folder beside a tiles/ folder with the
  // given files (name and contents), and starts it there with standard output and standard
  // error to logs of their own. Given a user id, the folders on the way to its own are open to
  // every user, and the program runs as that user: as the user running the tests where it is
  // that one, else with its group the same number and no other groups (which only the
  // superuser may give it).
  explicit ProgramRun(const std::string& program,
                      const std::map<std::string, std::string>& tile_files = {},
                      std::optional<uid_t> user = std::nullopt, const StartUp& start_up = {});
  // Kills the program if it still runs, shows what it wrote to its standard error on the
  // test's, and removes the folder.
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The folder the program file lies in (its current folder once it runs).
  const std::string& folder() const { return folder_; }
  // Every file under the folder with its size, sorted: to see that nothing was written.
  std::string folder_contents() const;
  // True while the running program holds open for writing a file made in the folder inside
  // its own (the empty name for its own): a save in progress, writing the file itself or a
  // replacement that has no name yet.
  bool writes_in(const std::string& inside) const;

  // Waits for a window with exactly this title (0 after the timeout).
  unsigned long find_window(const std::string& title, int timeout_ms = patience_ms) const;
  // Waits until the window has this size; false after the timeout.
  bool wait_for_size(unsigned long window, int width, int height, int timeout_ms = patience_ms) const;
  // Gives the window the keyboard focus and waits until it has it.
  void focus(unsigned long window) const;
  // Runs xdotool with these arguments, split at blanks, e.g. "key ctrl+2" or
  // "mousemove --window W 10 20".
  void xdotool(const std::string& arguments) const;
  // Types the text as it stands, blanks and quotes included, a key every delay_ms.
  void type(const std::string& text, int delay_ms = 12) const;

  Screenshot screenshot(unsigned long window) const;
  // Takes screenshots until one satisfies the condition; false after the timeout.
  bool wait_for_screen(unsigned long window, const std::function<bool(const Screenshot&)>& condition,
                       Screenshot& last, int timeout_ms = patience_ms) const;

  // The lines the program wrote to its standard output so far.
  std::vector<std::string> output_lines() const;
  // True when the program has written this line to its standard output.
  bool wrote_line(const std::string& line) const;
  // Waits until the program has written this line; false after the timeout.
  bool wait_for_line(const std::string& line, int timeout_ms = patience_ms) const;
  // What the program wrote to its standard error so far.
  std::string error_output() const;

  // Sends WM_DELETE_WINDOW, as a window manager's close button does.
  void close_window(unsigned long window) const;
  // Waits for the program to end: its exit status, or -1 after the timeout or a signal.
  int wait_for_exit(int timeout_ms = patience_ms);
  // False once the program has ended (its status is then kept for wait_for_exit).
  bool running();
  // True once the program has begun to end: its main thread is gone, though a thread held in a
  // write that the disk does not answer may keep its process a while longer. A time bound on
  // the program's end counts to this, not to the system's clearing up after it.
  bool ending() const;
  // The program's process, while it runs.
  pid_t pid() const { return pid_; }

 private:
  std::string root_;  // the temporary folder: folder_ and the two logs
  std::string folder_;
  std::string log_;
  std::string error_log_;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace e2e
