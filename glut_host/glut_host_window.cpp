// The window thread: the main window, opened once the GL driver's threads have room, its 16 ms
// timer that draws the newest frame and runs the window thread's own connection and the box,
// and the mouse and close callbacks.
// GLEW's header must come before every other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "driver_threads.h"
#include "glut_host_x.h"
#include "glut_window.h"
#include "host_calls.h"
#include "process_end.h"

namespace {

constexpr int frame_interval_ms = 16;
// Room for what the window needs once its GL context exists: the GL entry points, the own
// connection, the first frames at full size.
constexpr std::size_t room_after_the_context = std::size_t(32) << 20;

int main_window = 0;  // 0 once the window is closed
int window_width = 640, window_height = 400;
std::vector<uint32_t> shown_frame;  // the window thread's frame, uploaded outside the lock
WindowPicture main_picture;
int buttons_held = 0;

void draw_main_window() {
  main_picture.draw(window_height);
  glutSwapBuffers();
}

void reshape(int width, int height) {
  window_width = width;
  window_height = height;
  glViewport(0, 0, width, height);
}

// Takes the newest frame, the title and the bell from the logic thread and acts on them.
void show_what_the_logic_thread_left() {
  const WindowUpdate update = glut_host().take_update(shown_frame);
  if (update.title_changed) glutSetWindowTitle(update.title.c_str());
  if (update.bell) ring_x_bell();
  if (!update.new_frame) return;
  if (update.frame_width != window_width || update.frame_height != window_height)
    glutReshapeWindow(update.frame_width, update.frame_height);
  main_picture.upload(shown_frame.data(), update.frame_width, update.frame_height);
  draw_main_window();
}

void tick(int) {
  glutTimerFunc(frame_interval_ms, guarded<tick>, 0);
  if (main_window == 0) return;
  poll_own_connection();
  if (main_window == 0) return;  // another client destroyed it: nothing is drawn in it now
  // Timers belong to no window: choose the main window before drawing in it.
  glutSetWindow(main_window);
  show_what_the_logic_thread_left();
  update_box_window(window_width, window_height);
}

int glut_button_mask(int button) {
  switch (button) {
    case GLUT_LEFT_BUTTON: return button_left;
    case GLUT_MIDDLE_BUTTON: return button_middle;
    case GLUT_RIGHT_BUTTON: return button_right;
    default: return 0;
  }
}

void post_mouse(int x, int y) {
  if (box_window_up()) return;  // the box holds the input while it is up
  post_mouse_event(x, y, buttons_held);
  glut_host().input_arrived();
}

void mouse_button(int button, int state, int x, int y) {
  constexpr int wheel_up = 3, wheel_down = 4;
  if (button == wheel_up || button == wheel_down) {
    if (state == GLUT_DOWN) post_mouse(x, y);  // one event per wheel step
    return;
  }
  if (state == GLUT_DOWN)
    buttons_held |= glut_button_mask(button);
  else
    buttons_held &= ~glut_button_mask(button);
  post_mouse(x, y);
}

// FreeGLUT gave up on the display.
void display_failed(const char* format, va_list arguments) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, arguments);
  end_for_failed_display(message);
}

void load_gl_entry_points() {
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK || !(GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object))
    end_for_failed_display("the display lacks OpenGL frame-buffer objects, which the program needs");
}

// The GL driver's threads, which it starts as it creates the context, must find room, or it
// crashes or waits for them forever; and it may leave next to none after it: room for what
// follows is held back until then. Held as mappings, the room is measured against every limit
// on the address space, without /proc.
int create_main_window() {
  MemoryReserve after_the_context, for_the_driver;
  if (!after_the_context.hold(room_after_the_context) || !for_the_driver.hold(room_for_the_driver()))
    end_out_of_memory_before_window("no room to open the window");
  for_the_driver.give_back();
  return glutCreateWindow(glut_host().current_title().c_str());
}

}  // namespace

void window_closed() {
  main_window = 0;
  request_stop();
  glut_host().answer_box(0, false);  // a box left waiting could never be answered now
  glut_host().input_arrived();
}

void open_main_window(int& argc, char** argv) {
  install_x_error_handlers();  // glutInit opens the first connection
  glutInitErrorFunc(display_failed);
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  // Without a window manager FreeGLUT would place the window at (-1, -1).
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(window_width, window_height);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  main_window = create_main_window();
  const Window x_window = glXGetCurrentDrawable();
  note_main_x_window(x_window);
  load_gl_entry_points();
  glutDisplayFunc(draw_main_window);
  glutReshapeFunc(reshape);
  // The callbacks that queue input, or open the box, may meet exhausted memory.
  glutMouseFunc(guarded<mouse_button>);
  glutMotionFunc(guarded<post_mouse>);
  glutPassiveMotionFunc(guarded<post_mouse>);
  glutCloseFunc(window_closed);
  open_own_connection(x_window);
  glutTimerFunc(frame_interval_ms, guarded<tick>, 0);
}

void run_window_loop() {
  glutMainLoop();
  // The loop ends when no window is left: the logic thread, asked to stop, closes the
  // files and ends the process at its next step.
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
