// The errors of the X connections, for every connection of the process: Xlib's handlers are
// process-wide, and by default Xlib ends the process with status 1 on any refused request.
// A window of ours destroyed by another client makes the requests that still name it fail:
// those are part of that window's close. Anything else ends the program as a failed display.
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include "glut_host_x.h"
#include "glut_window.h"
#include "process_end.h"

// Last: it defines the whole Display, to find an extension's name as Xlib's own handler does.
#include <X11/Xlibint.h>

namespace {

// Set on the window thread; read by the handler on whichever thread meets the error.
std::atomic<Window> main_x_window{0};
std::atomic<Window> box_x_window{0};  // the box window opened last, which may be gone already

bool names_a_missing_window(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

// The request's name where the error database knows it: "X_FreePixmap" for a core request,
// "X_ShmPutImage" for one of an extension known to this connection; else "".
void name_request(Display* display, const XErrorEvent& error, char* name, int size) {
  char key[64];
  std::snprintf(key, sizeof key, "%d", error.request_code);
  for (const _XExtension* e = display->ext_procs; e != nullptr; e = e->next)
    if (e->codes.major_opcode == error.request_code)
      std::snprintf(key, sizeof key, "%s.%d", e->name, error.minor_code);
  XGetErrorDatabaseText(display, "XRequest", key, "", name, size);
}

// Calls nothing that sends a request, as Xlib requires of an error handler.
int request_refused(Display* display, XErrorEvent* error) {
  if (names_a_missing_window(*error)) {
    if (error->resourceid != 0 && error->resourceid == main_x_window) {
      window_closed();
      return 0;
    }
    // The box's own DestroyNotify answers it, as closing it does.
    if (error->resourceid != 0 && error->resourceid == box_x_window) return 0;
  }
  char error_text[256], request[128], message[512];
  XGetErrorText(display, error->error_code, error_text, sizeof error_text);
  name_request(display, *error, request, sizeof request);
  std::snprintf(message, sizeof message,
                "the display refused a request of the program: %s, in request %s%s%d.%d%s", error_text,
                request, *request ? " (" : "", error->request_code, error->minor_code,
                *request ? ")" : "");
  end_for_failed_display(message);
}

int connection_lost(Display*) { end_without_display(); }

}  // namespace

void install_x_error_handlers() {
  XSetErrorHandler(request_refused);
  XSetIOErrorHandler(connection_lost);
}

void note_main_x_window(Window window) { main_x_window = window; }

void note_box_x_window(Window window) { box_x_window = window; }
