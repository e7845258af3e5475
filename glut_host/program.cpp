// The program's entry: the program's own folder as the current one, the stop signals and
// their watchdog, the logic on a thread of its own and the window on the main thread.
#include "program.h"

#include <malloc.h>

#include <exception>
#include <filesystem>
#include <thread>

#include "driver_threads.h"
#include "glut_window.h"
#include "host_calls.h"
#include "process_end.h"
#include "program_folder.h"

namespace {

namespace fs = std::filesystem;

// Room for the box that reports exhausted memory: its X window, its picture and its texts.
constexpr std::size_t box_room = std::size_t(8) << 20;

// All threads allocate from one heap. By default each thread of the process may get a heap
// of its own, which takes 64 MB of address space at once, and the display's driver starts
// threads by the core: under a limit on the address space, memory would run out into heaps
// that are never filled, at any moment of the run.
void share_one_heap() { mallopt(M_ARENA_MAX, 1); }

// Every path of the tool is relative to the folder that holds the program file.
void enter_program_folder(const char* started_as) {
  std::error_code unknown;
  const fs::path running_file = fs::read_symlink("/proc/self/exe", unknown);
  for (const fs::path& folder : program_folder_choices(running_file, started_as)) {
    std::error_code failed;
    fs::current_path(folder, failed);
    if (!failed) return;
  }
  end_without_program_folder();
}

// The threads start before the window: the display's driver starts as many threads of its
// own as the address space holds, and may leave no room for their stacks.
void start_threads(void (*program)()) {
  try {
    start_stop_watchdog();
    std::thread(run_logic, program).detach();
  } catch (const std::exception&) {  // std::system_error, or std::bad_alloc for its state
    end_out_of_memory_before_window("a thread of the program could not be started");
  }
}

}  // namespace

void run_program(int argc, char** argv, void (*program)()) {
  share_one_heap();
  keep_driver_threads_few();
  enter_program_folder(argc > 0 ? argv[0] : nullptr);
  install_stop_signals();
  set_host(&glut_host());
  if (!box_memory_reserve().hold(box_room)) end_out_of_memory_before_window("no room to start");
  start_threads(program);
  open_main_window(argc, argv);
  run_window_loop();
}
