// The program's entry: the program's own folder as the current one, the stop signals and
// their watchdog, the window on the main thread and the logic on a thread of its own.
#include "program.h"

#include <filesystem>
#include <system_error>
#include <thread>

#include "glut_window.h"
#include "step_scheduler.h"

namespace {

// Every path of the tool is relative to the folder that holds the program file; should
// that folder not be found, the tool runs from the folder it was started in.
void enter_program_folder() {
  std::error_code failed;
  const std::filesystem::path program_file = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) std::filesystem::current_path(program_file.parent_path(), failed);
}

}  // namespace

void run_program(int argc, char** argv, void (*program)()) {
  enter_program_folder();
  install_stop_signals();
  start_stop_watchdog();
  set_host(&glut_host());
  open_main_window(argc, argv);
  std::thread(run_logic, program).detach();
  run_window_loop();
}
