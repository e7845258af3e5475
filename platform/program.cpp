// The program's entry: the program's own folder as the current one, exhausted memory
// reported by its box, the window on the main thread and the logic on a thread of its own.
#include "program.h"

#include <unistd.h>

#include <climits>
#include <new>
#include <string>
#include <thread>

#include "errors.h"
#include "glut_host.h"

namespace {

// Every path of the tool is relative to the folder that holds the program file.
void enter_program_folder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  const std::string program_file(path, static_cast<std::size_t>(length));
  const std::size_t slash = program_file.rfind('/');
  if (slash == std::string::npos) return;
  const std::string folder = slash == 0 ? "/" : program_file.substr(0, slash);
  if (chdir(folder.c_str()) != 0) return;
}

}  // namespace

void run_program(int argc, char** argv, void (*program)()) {
  enter_program_folder();
  std::set_new_handler([] { out_of_memory(); });
  set_host(&glut_host());
  open_main_window(argc, argv);
  std::thread([program] {
    program();
    stop_program();  // the tool's logic has no end of its own; should it return, end cleanly
  }).detach();
  run_window_loop();
  for (;;) pause();
}
