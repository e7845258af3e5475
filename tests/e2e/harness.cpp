// The end-to-end harness: the private X server, the program's run and the X tools.
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "whole_file.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

pid_t x_server = -1;

void stop_x_server() {
  if (x_server > 0) {
    kill(x_server, SIGTERM);
    waitpid(x_server, nullptr, 0);
  }
}

uint32_t big_endian_word(const std::string& bytes, std::size_t index) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[index * 4 + i]);
  return value;
}

// The lowest set bit of a mask and the channel's value shifted down to 8 bits.
uint32_t channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return (pixel & mask) >> shift;
}

// Starts an Xvfb on a free display, with these arguments after its own, and waits until it
// accepts clients; its display name (":N") goes into display.
pid_t spawn_x_server(std::string& display, const std::vector<std::string>& arguments = {}) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  std::vector<std::string> command = {"Xvfb",      "-displayfd", std::to_string(pipe_fds[1]),
                                      "-screen",   "0",          "1600x1000x24",
                                      "-nolisten", "tcp",        "-noreset"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t server = fork();
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(pipe_fds[0]);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  // Xvfb writes the display number once it accepts clients.
  std::string number;
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  display = ":" + number;
  return server;
}

}  // namespace

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The condition is tested before the deadline, so one that already holds returns true even
    // with a timeout of 0.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void start_x_server() {
  // Later calls return here, so only the first call starts a server, sets DISPLAY and registers
  // stop_x_server with atexit.
  if (x_server > 0) return;
  std::string display;
  x_server = spawn_x_server(display);
  setenv("DISPLAY", display.c_str(), 1);
  std::atexit(stop_x_server);
  // Auto-repeat off means a key held through xdotool gives one press. This nested run_tool call
  // returns from start_x_server at once, since x_server is already set.
  run_tool({"xset", "r", "off"});
}

SecondXServer::SecondXServer(const std::vector<std::string>& arguments) {
  // Makes sure the first server and its DISPLAY exist, so previous_display_ holds its name for the
  // destructor to restore.
  start_x_server();
  previous_display_ = std::getenv("DISPLAY");
  std::string display;
  // The pid goes into pid_ only, not x_server, so stop_x_server at exit leaves this server alone;
  // the destructor or end_now ends it.
  pid_ = spawn_x_server(display, arguments);
  setenv("DISPLAY", display.c_str(), 1);
  run_tool({"xset", "r", "off"});
}

SecondXServer::~SecondXServer() {
  // After an earlier end_now, pid_ is -1 and this does nothing; DISPLAY goes back to the first
  // server either way.
  end_now();
  setenv("DISPLAY", previous_display_.c_str(), 1);
}

void SecondXServer::end_now() {
  if (pid_ <= 0) return;
  // SIGKILL gives the server no chance to close its clients in order, as in a crash; pid_ becomes
  // -1 so later calls do nothing.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string run_tool(const std::vector<std::string>& arguments, int* status, int timeout_ms) {
  // Tools need DISPLAY, so the first server starts here when no test has started it.
  start_x_server();
  int pipe_fds[2];
  if (arguments.empty() || pipe(pipe_fds) != 0) throw std::runtime_error("cannot run a tool");
  const pid_t tool = fork();
  if (tool == 0) {
    close(pipe_fds[0]);
    // Only standard output goes into the pipe; standard error is discarded so it cannot mix into
    // the result.
    dup2(pipe_fds[1], STDOUT_FILENO);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  // Reads until the tool closes its output; a tool that outlasts the timeout is killed.
  std::string output;
  // One deadline covers the whole run, not each read: every poll waits only for the time still
  // left.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{pipe_fds[0], POLLIN, 0};
    // poll returning 0 is the timeout and a negative value an error; either kills the tool, which
    // waitpid below then reaps, giving status -1.
    if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) {
      kill(tool, SIGKILL);
      break;
    }
    char buffer[65536];
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    // A read of 0 is end of file: every process holding the tool's output has closed it.
    if (n <= 0) break;
    output.append(buffer, std::size_t(n));
  }
  close(pipe_fds[0]);
  int result = 0;
  waitpid(tool, &result, 0);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

Screenshot read_xwd(const std::string& bytes) {
  enum {
    header_size = 0,
    width_word = 4,
    height_word = 5,
    byte_order = 7,
    bits_per_pixel = 11,
    bytes_per_line = 12,
    red_mask = 14,
    green_mask = 15,
    blue_mask = 16,
    colour_count = 19
  };
  // Rejects input too short to hold the header words read below.
  if (bytes.size() < 100) throw std::runtime_error("not an xwd file");
  // Word 0 is the header's length in bytes; the colour map and then the pixels follow it.
  const uint32_t header = big_endian_word(bytes, header_size);
  const int bits = int(big_endian_word(bytes, bits_per_pixel));
  const std::size_t line = big_endian_word(bytes, bytes_per_line);
  // Byte order 1 means each pixel's most significant byte comes first; any other value is read
  // least significant first.
  const bool most_significant_first = big_endian_word(bytes, byte_order) == 1;
  const uint32_t masks[] = {big_endian_word(bytes, red_mask), big_endian_word(bytes, green_mask),
                            big_endian_word(bytes, blue_mask)};
  // Each colour map entry takes 12 bytes: a 100-byte header with 256 colours puts the first pixel
  // at 100 + 3072 = 3172.
  const std::size_t first = header + big_endian_word(bytes, colour_count) * 12;
  Screenshot shot;
  shot.width = int(big_endian_word(bytes, width_word));
  shot.height = int(big_endian_word(bytes, height_word));
  const int pixel_bytes = bits / 8;
  // Checks that every row fits before any pixel is read.
  if (bytes.size() < first + line * shot.height) throw std::runtime_error("short xwd file");
  shot.pixels.resize(std::size_t(shot.width) * shot.height);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      // Rows start line bytes apart rather than width times pixel_bytes, so any padding at a row's
      // end is skipped.
      const std::size_t at = first + y * line + std::size_t(x) * pixel_bytes;
      uint32_t pixel = 0;
      for (int i = 0; i < pixel_bytes; ++i) {
        const uint32_t byte = static_cast<unsigned char>(bytes[at + i]);
        // Bytes 0x00 0x12 0xab 0x34 give 0x0012ab34 when most significant first and 0x34ab1200
        // otherwise.
        pixel |= most_significant_first ? byte << (8 * (pixel_bytes - 1 - i)) : byte << (8 * i);
      }
      // Each channel lands at its place in 0xRRGGBB whatever masks the server used.
      shot.pixels[std::size_t(y) * shot.width + x] =
          channel(pixel, masks[0]) << 16 | channel(pixel, masks[1]) << 8 | channel(pixel, masks[2]);
    }
  return shot;
}

std::size_t thread_stack_size() {
  // pthread_getattr_default_np, a GNU extension, gives the attributes pthread_create uses when it
  // is passed none.
  pthread_attr_t defaults;
  std::size_t stack = 0, guard = 0;
  if (pthread_getattr_default_np(&defaults) != 0)
    throw std::runtime_error("no default thread attributes");
  pthread_attr_getstacksize(&defaults, &stack);
  pthread_attr_getguardsize(&defaults, &guard);
  pthread_attr_destroy(&defaults);
  // The guard is counted because it too takes address space for each thread.
  return stack + guard;
}

unsigned long root_window() {
  // -int makes xwininfo print the id in decimal, which stoul reads; output without the mark gives
  // 0.
  const std::string info = run_tool({"xwininfo", "-root", "-int"});
  const std::string mark = "Window id: ";
  const std::size_t at = info.find(mark);
  return at == std::string::npos ? 0 : std::stoul(info.substr(at + mark.size()));
}

void save_screen_png(std::string name) {
  // A case of a table names its test "test/case": the picture takes "test_case".
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string xwd = name + ".xwd";
  // The temporary ofstream is flushed and closed at the end of this statement, before convert
  // reads the file.
  std::ofstream(xwd, std::ios::binary) << run_tool({"xwd", "-root", "-silent"});
  run_tool({"convert", "xwd:" + xwd, "png:" + name + ".png"});
  fs::remove(xwd);
  std::fprintf(stderr, "screen saved as %s/%s.png\n", fs::current_path().c_str(), name.c_str());
}

ProgramRun::ProgramRun(const std::string& program, const std::map<std::string, std::string>& tile_files,
                       std::optional<uid_t> user, const StartUp& start_up) {
  start_x_server();
  // mkdtemp replaces the trailing XXXXXX in place, so root must be a writable buffer, and each run
  // gets a folder of its own.
  std::string root = (fs::temp_directory_path() / "tarnwick-e2e-XXXXXX").string();
  if (mkdtemp(root.data()) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = root;
  folder_ = root_ + "/run";
  log_ = root_ + "/output.log";
  error_log_ = root_ + "/errors.log";
  // Creates run/ and run/tiles/ together; the logs lie beside run/, so folder_contents does not
  // list them.
  fs::create_directories(folder_ + "/tiles");
  const std::string copy = folder_ + "/" + fs::path(program).filename().string();
  // The copy is what runs, so the program's own folder is folder_.
  fs::copy_file(program, copy);
  for (const auto& [name, contents] : tile_files)
    std::ofstream(folder_ + "/tiles/" + name, std::ios::binary) << contents;
  if (user) {
    // mkdtemp makes root_ owner-only; another user needs read and search rights on both root_ and
    // folder_ to reach the program file.
    for (const std::string& folder : {root_, folder_})
      fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Started from elsewhere on purpose: the program must find its own folder.
    if (chdir(root_.c_str()) != 0 || !freopen(log_.c_str(), "w", stdout) ||
        !freopen(error_log_.c_str(), "w", stderr))
      _exit(126);
    // Groups are dropped and the group id set before setuid, since after giving up the superuser's
    // id the process can no longer change them; a user equal to the current one skips all three.
    // The exit codes tell the steps apart: 126 for the folder or logs, 125 for the user, 127 for
    // exec.
    if (user && *user != geteuid() &&
        (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0))
      _exit(125);
    // Set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // prepare runs after the change of user, so what it sets up applies as that user.
    if (start_up.prepare) start_up.prepare();
    const std::string& started_as = start_up.started_as.empty() ? copy : start_up.started_as;
    // started_as only becomes argv[0]; the file executed is the copy either way.
    execl(copy.c_str(), started_as.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

ProgramRun::~ProgramRun() {
  // running() reaps a program that has already ended, so only one still alive is killed.
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Read before remove_all, since the log lies inside root_.
  if (const std::string errors = error_output(); !errors.empty())
    std::fprintf(stderr, "the program's standard error:\n%s", errors.c_str());
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

std::string ProgramRun::folder_contents() const {
  std::vector<std::string> entries;
  // Paths relative to folder_, sorted, with folders listed without a size, so two calls match when
  // nothing changed.
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    std::string line = fs::relative(entry.path(), folder_).string();
    if (entry.is_regular_file()) line += " " + std::to_string(entry.file_size());
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string all;
  for (const std::string& e : entries) all += e + "\n";
  return all;
}

// A descriptor's link names the file it has open, with " (deleted)" after a file without a
// name; its fdinfo gives its open flags in octal.
bool ProgramRun::writes_in(const std::string& inside) const {
  // The link's parent path is compared exactly, so only files directly in that folder match, not
  // files in its subfolders.
  const fs::path folder = inside.empty() ? fs::path(folder_) : fs::path(folder_) / inside;
  const std::string process = "/proc/" + std::to_string(pid_);
  // Passing this error code makes the iterator and read_symlink report a vanished /proc entry
  // rather than throw; a failed link read skips that descriptor.
  std::error_code gone;  // the program may end meanwhile
  for (const auto& entry : fs::directory_iterator(process + "/fd", gone)) {
    const fs::path file = fs::read_symlink(entry.path(), gone);
    if (gone || file.parent_path() != folder) continue;
    std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
    for (std::string line; std::getline(info, line);)
      if (line.rfind("flags:", 0) == 0)
        if ((std::stoul(line.substr(6), nullptr, 8) & O_ACCMODE) != O_RDONLY) return true;
  }
  return false;
}

unsigned long ProgramRun::find_window(const std::string& title, int timeout_ms) const {
  // The name is a case-insensitive regular expression: anchor it to match the whole title.
  // Each search is tried anew until it finds the window: a search whose walk over the
  // windows meets one that is just going away (a box answered a moment ago) fails.
  unsigned long window = 0;
  // The result of the wait is not checked: window stays 0 after the last failed search.
  wait_until(
      [&] {
        // strtoul reads the first id in the output, so several matches give the first, and empty
        // output gives 0.
        window = std::strtoul(run_tool({"xdotool", "search", "--name", "^" + title + "$"}).c_str(),
                              nullptr, 10);
        return window != 0;
      },
      timeout_ms);
  return window;
}

bool ProgramRun::wait_for_size(unsigned long window, int width, int height, int timeout_ms) const {
  // A width of 800 and a height of 600 look for "Geometry: 800x600" in xdotool's output.
  const std::string wanted = std::to_string(width) + "x" + std::to_string(height);
  return wait_until(
      [&] {
        return run_tool({"xdotool", "getwindowgeometry", std::to_string(window)})
                   .find("Geometry: " + wanted) != std::string::npos;
      },
      timeout_ms);
}

void ProgramRun::focus(unsigned long window) const {
  xdotool("windowfocus --sync " + std::to_string(window));
}

// A --sync wait of xdotool has no end of its own: the tool's timeout ends it.
void ProgramRun::xdotool(const std::string& arguments) const {
  std::vector<std::string> command = {"xdotool"};
  std::istringstream in(arguments);
  // Splitting at blanks means no argument can hold a blank; type passes its text as one argument
  // instead.
  for (std::string word; in >> word;) command.push_back(word);
  run_tool(command);
}

void ProgramRun::type(const std::string& text, int delay_ms) const {
  run_tool({"xdotool", "type", "--delay", std::to_string(delay_ms), text});
}

Screenshot ProgramRun::screenshot(unsigned long window) const {
  return read_xwd(run_tool({"xwd", "-id", std::to_string(window), "-silent"}));
}

bool ProgramRun::wait_for_screen(unsigned long window,
                                 const std::function<bool(const Screenshot&)>& condition,
                                 Screenshot& last, int timeout_ms) const {
  return wait_until(
      [&] {
        // last keeps the final screenshot even after a timeout, for the caller to look at.
        last = screenshot(window);
        return condition(last);
      },
      timeout_ms);
}

std::vector<std::string> ProgramRun::output_lines() const {
  std::vector<std::string> lines;
  // The whole log is read anew on each call, so a last line without its newline is returned too.
  std::istringstream in(read_whole_file(log_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool ProgramRun::wrote_line(const std::string& line) const {
  const std::vector<std::string> lines = output_lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool ProgramRun::wait_for_line(const std::string& line, int timeout_ms) const {
  return wait_until([&] { return wrote_line(line); }, timeout_ms);
}

void ProgramRun::close_window(unsigned long window) const {
  run_tool({TW_SEND_CLOSE, std::to_string(window)});
}

std::string ProgramRun::error_output() const { return read_whole_file(error_log_); }

bool ProgramRun::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // A reaped child cannot be waited for again, so its status is kept here for wait_for_exit; pid_
  // -1 then makes later calls return false at once.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  pid_ = -1;
  return false;
}

// The main thread's state follows the program's name in parentheses, which may hold blanks.
bool ProgramRun::ending() const {
  if (pid_ <= 0) return true;
  const std::string stat = read_whole_file("/proc/" + std::to_string(pid_) + "/stat");
  // rfind finds the last ')', so blanks or parentheses in the name cannot shift the state, which
  // follows ") ".
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
  const char state = stat[name_end + 2];
  // Z (zombie) or X (dead) means the main thread has ended.
  return state == 'Z' || state == 'X';
}

int ProgramRun::wait_for_exit(int timeout_ms) {
  // A timeout gives -1, as does a program ended by a signal through status_.
  if (!wait_until([&] { return !running(); }, timeout_ms)) return -1;
  return status_;
}

}  // namespace e2e
