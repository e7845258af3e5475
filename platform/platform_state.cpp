// Resetting the platform's state as a whole.
#include "platform_state.h"

#include "console.h"
#include "display.h"
#include "errors.h"
#include "image.h"
#include "keyboard.h"
#include "mouse.h"
#include "step_requests.h"
#include "text_file.h"

// Each module is reset in turn: files, the error and stop requests, pictures, the display, the
// console, then the keyboard and mouse queues.
void reset_platform() {
  close_all_files();
  clear_pending_error();
  clear_stop_requests();
  free_all_images();
  reset_display();
  reset_console();
  clear_keyboard();
  clear_mouse();
}
