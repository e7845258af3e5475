// A small program on the real window host for the end-to-end tests: it shows a known
// frame and reports on standard output every key taken, every change of the held keys and
// every mouse event; "e" raises two errors into boxes, "t" reads a typed answer, "m"
// runs out of memory, "f" fills the address space under a limit and keeps it, "w"
// starts writing kept.txt and then never comes back, and "x" makes a request that the X
// server refuses.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "display.h"
#include "host.h"
#include "image.h"
#include "key_codes.h"
#include "keyboard.h"
#include "line_editor.h"
#include "mouse.h"
#include "probe_frame.h"
#include "program.h"
#include "step_scheduler.h"
#include "text_file.h"

// Last: Xlib's macros (None, Bool) would break the headers before it.
#include <X11/Xlib.h>

#define STEP_BASE 98000

namespace {

constexpr int held_codes[] = {held_left_alt, held_left, held_up, held_right, held_down};
int held_before[5] = {};

void report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void paint_known_frame() {
  Image& screen = *screen_image();
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) screen.pixels[y * screen.width + x] = probe_pixel(x, y);
}

// A key as its byte values: "key 97", or "key 0 75" for a cursor key.
std::string key_line(const std::string& key) {
  std::string line = "key";
  for (unsigned char c : key) line += " " + std::to_string(c);
  return line;
}

// What operator new does when no memory is left. (A real exhaustion is not used here:
// sanitizer builds end the process themselves.)
void exhaust_memory() { throw std::bad_alloc(); }

// Takes the address space the test's limit leaves, in ever smaller blocks down to a page, and
// keeps it, as memory held elsewhere in the process would be; then runs out. Less than a page
// is left, as a real exhaustion, met by a request larger than what is left, leaves it: the
// window thread's display library, which ends the process when one of its own small requests
// finds no memory at all, gets through its requests meanwhile. Without a limit there is nothing
// to fill.
void fill_memory() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  struct Block {
    Block* next;
  };
  static Block* kept = nullptr;
  for (const std::size_t size : {std::size_t(1) << 20, std::size_t(4096)})
    while (void* block = std::malloc(size)) kept = new (block) Block{kept};
  report("filled");
  exhaust_memory();
}

// Starts writing kept.txt, then blocks for good in a read that never gets a byte, as a file
// that never answers would hold the logic thread inside one step.
void get_stuck_while_writing() {
  open_file("kept.txt", FileMode::output);
  print_to_file("new text");
  int never[2];
  if (pipe(never) != 0) return;
  report("stuck");
  char byte;
  while (read(never[0], &byte, 1) != 0) {}
}

// On a connection of its own, as the window thread's connections are: the handler of X errors
// is the whole process's.
void make_a_refused_request() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  report("refused request");
  XFreePixmap(display, DefaultRootWindow(display));  // a window, not a pixmap
  XSync(display, False);
  report("not refused");
}

void read_typed_answer() {
  std::string answer;
  input_from_keyboard(answer);
  if (stop_requested()) stop_program();  // the window was closed during the wait
  report("answer [" + answer + "]");
}

void take_key() {
  const std::string key = inkey_string();
  if (key.empty()) return;
  report(key_line(key));
  if (key == "e") {
    // Two failing steps in a row: the second box follows the first at once.
    STEP(raise_error(error_file_not_found));
    STEP(raise_error(error_input_past_end_of_file));
    report("continued");
  }
  if (key == "t") STEP(read_typed_answer());
  if (key == "m") STEP(exhaust_memory());
  if (key == "f") STEP(fill_memory());
  if (key == "w") STEP(get_stuck_while_writing());
  if (key == "x") STEP(make_a_refused_request());
}

void report_held_keys() {
  for (int i = 0; i < 5; ++i) {
    const int now = key_is_down(held_codes[i]);
    if (now != held_before[i])
      report("held " + std::to_string(held_codes[i]) + " " + std::to_string(now));
    held_before[i] = now;
  }
}

void report_mouse() {
  while (next_mouse_event()) {
    report("mouse " + std::to_string(mouse_x()) + " " + std::to_string(mouse_y()) + " " +
           std::to_string(mouse_button_down(1)) + " " + std::to_string(mouse_button_down(2)) + " " +
           std::to_string(mouse_button_down(3)));
  }
}

void probe() {
  STEP(set_window_title("Tarnwick"));
  STEP(set_screen(new_image(1280, 900, 32)));
  STEP(paint_known_frame());
  // The frame never changes, so it is handed over once: after its first draws the window
  // thread's GL driver has nothing to draw while memory fills. (A driver drawing a frame in a
  // heap filled to its last page fails inside itself, as the display library does.)
  STEP(display_frame());
  report("folder " + std::filesystem::current_path().string());
  report("ready");
  for (;;) {
    STEP(take_key());
    STEP(report_held_keys());
    STEP(report_mouse());
    STEP(host().wait_for_input(5));
  }
}

}  // namespace

int main(int argc, char** argv) { run_program(argc, argv, probe); }
