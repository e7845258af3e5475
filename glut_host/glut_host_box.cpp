// The box window of the FreeGLUT host: the error box with Yes and No, or the critical box
// with one button, drawn in our own 8 x 16 font and answered by key or by a click. It is a
// plain X window on the window thread's own connection, with no GL context: a context brings
// driver threads that take much memory, and the critical box is shown when memory has run out.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "glut_host_x.h"
#include "glut_window.h"
#include "host_calls.h"

namespace {

constexpr int margin = 16, line_height = 16, glyph_width = 8;
constexpr int button_width = 80, button_height = 24, button_gap = 16, min_width = 240;
constexpr unsigned long face_colour = 0xD4D0C8, ink_colour = 0x000000, button_colour = 0xF0F0F0;

struct Button {
  int x, y;
  bool answer;
  const char* label;
};

struct BoxLayout {
  int width = 0, height = 0;
  std::vector<std::string> lines;
  std::vector<Button> buttons;
};

// What every box uses, found when the connection opens.
Display* display = nullptr;
Atom wm_protocols = 0, wm_delete_window = 0;
unsigned long face = 0, ink = 0, button_face = 0;  // the colours as pixel values of the screen

Window box_window = 0;
unsigned shown_serial = 0;
bool shown_one_button = false;
BoxLayout layout;
XImage* picture = nullptr;  // the box as drawn, put into the window whenever it is exposed

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

BoxLayout lay_out(const BoxRequest& box) {
  BoxLayout l;
  l.lines = lines_of(box.text);
  std::size_t longest = 0;
  for (const std::string& line : l.lines) longest = std::max(longest, line.size());
  const int button_count = box.one_button ? 1 : 2;
  const int buttons_width = button_count * button_width + (button_count - 1) * button_gap;
  l.width = std::max({min_width, int(longest) * glyph_width + 2 * margin, buttons_width + 2 * margin});
  const int buttons_y = margin + int(l.lines.size()) * line_height + margin;
  l.height = buttons_y + button_height + margin;
  const int first_x = (l.width - buttons_width) / 2;
  if (box.one_button)
    l.buttons = {{first_x, buttons_y, true, "OK"}};
  else
    l.buttons = {{first_x, buttons_y, true, "Yes"},
                 {first_x + button_width + button_gap, buttons_y, false, "No"}};
  return l;
}

// The pixel value of a colour 0xRRGGBB on this screen; white where its colour map is full.
unsigned long pixel_of(unsigned long colour) {
  XColor c{};
  c.red = static_cast<unsigned short>(((colour >> 16) & 0xFF) * 257);
  c.green = static_cast<unsigned short>(((colour >> 8) & 0xFF) * 257);
  c.blue = static_cast<unsigned short>((colour & 0xFF) * 257);
  const int screen = DefaultScreen(display);
  if (!XAllocColor(display, DefaultColormap(display, screen), &c)) return WhitePixel(display, screen);
  return c.pixel;
}

void fill(int x, int y, int w, int h, unsigned long pixel) {
  for (int row = y; row < y + h; ++row)
    for (int column = x; column < x + w; ++column) XPutPixel(picture, column, row, pixel);
}

void print_text(int x, int y, const std::string& text, unsigned long background) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char* glyph = font_8x16[static_cast<unsigned char>(text[i])];
    const int left = x + int(i) * glyph_width;
    for (int row = 0; row < line_height; ++row)
      for (int bit = 0; bit < glyph_width; ++bit)
        XPutPixel(picture, left + bit, y + row, (glyph[row] & (0x80 >> bit)) ? ink : background);
  }
}

// An image of the box's size in the screen's own pixel format; its pixels are malloc'ed, as
// XDestroyImage frees them.
XImage* new_picture(int width, int height) {
  const int screen = DefaultScreen(display);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                               ZPixmap, 0, nullptr, width, height, 32, 0);
  if (image == nullptr) throw std::bad_alloc();
  image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    throw std::bad_alloc();
  }
  return image;
}

void paint() {
  fill(0, 0, layout.width, layout.height, face);
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    print_text(margin, margin + int(i) * line_height, layout.lines[i], face);
  for (const Button& b : layout.buttons) {
    fill(b.x, b.y, button_width, button_height, ink);
    fill(b.x + 1, b.y + 1, button_width - 2, button_height - 2, button_face);
    const int label_width = int(std::string(b.label).size()) * glyph_width;
    print_text(b.x + (button_width - label_width) / 2, b.y + (button_height - line_height) / 2, b.label,
               button_face);
  }
}

void draw_box() {
  XPutImage(display, box_window, DefaultGC(display, DefaultScreen(display)), picture, 0, 0, 0, 0,
            layout.width, layout.height);
}

void answer(bool yes) { glut_host().answer_box(shown_serial, yes); }

void box_key(XKeyEvent& event) {
  char typed = 0;
  if (XLookupString(&event, &typed, 1, nullptr, nullptr) != 1) return;
  if (shown_one_button) {
    if (typed == 13 || typed == 27 || typed == ' ') answer(true);
    return;
  }
  if (typed == 'y' || typed == 'Y' || typed == 13) answer(true);
  if (typed == 'n' || typed == 'N' || typed == 27) answer(false);
}

void box_click(const XButtonEvent& event) {
  if (event.button != Button1) return;
  for (const Button& b : layout.buttons)
    if (event.x >= b.x && event.x < b.x + button_width && event.y >= b.y &&
        event.y < b.y + button_height)
      answer(b.answer);
}

void close_box() {
  XDestroyWindow(display, box_window);
  box_window = 0;
  if (picture != nullptr) XDestroyImage(picture);
  picture = nullptr;
  XFlush(display);
}

void open_box(const BoxRequest& box, int main_width, int main_height) {
  layout = lay_out(box);
  shown_serial = box.serial;
  shown_one_button = box.one_button;
  picture = new_picture(layout.width, layout.height);
  paint();
  XSizeHints place{};
  place.flags = USPosition | USSize;
  place.x = std::max(0, (main_width - layout.width) / 2);
  place.y = std::max(0, (main_height - layout.height) / 2);
  place.width = layout.width;
  place.height = layout.height;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = face;
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask;
  box_window = XCreateWindow(display, DefaultRootWindow(display), place.x, place.y, layout.width,
                             layout.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);
  note_box_x_window(box_window);
  XStoreName(display, box_window, box.title.c_str());
  XSetWMNormalHints(display, box_window, &place);
  XSetWMProtocols(display, box_window, &wm_delete_window, 1);
  XMapRaised(display, box_window);
  XFlush(display);
}

}  // namespace

void prepare_box_window(Display* own_display) {
  display = own_display;
  wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  face = pixel_of(face_colour);
  ink = pixel_of(ink_colour);
  button_face = pixel_of(button_colour);
}

bool take_box_event(XEvent& event) {
  if (box_window == 0 || event.xany.window != box_window) return false;
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) draw_box();
      break;
    case KeyPress: box_key(event.xkey); break;
    case ButtonRelease: box_click(event.xbutton); break;
    case ClientMessage:
      // Closed from outside (a window manager's close button): No, or OK.
      if (event.xclient.message_type == wm_protocols &&
          Atom(event.xclient.data.l[0]) == wm_delete_window)
        answer(shown_one_button);
      break;
    case DestroyNotify: answer(shown_one_button); break;  // destroyed by another client: as closed
  }
  return true;
}

void update_box_window(int main_width, int main_height) {
  GlutHost& h = glut_host();
  const unsigned waiting = h.waiting_box();
  if (box_window != 0 && waiting != shown_serial) close_box();
  if (waiting == 0 || waiting == shown_serial) return;
  const BoxRequest request = h.box_request();
  if (request.serial == 0) return;  // answered in the meantime
  try {
    open_box(request, main_width, main_height);
  } catch (const std::bad_alloc&) {
    // The logic thread learns that its box could not be shown, and fails as if out of memory.
    // (Nothing is left to close: the window is created once its picture is there.)
    h.answer_box(request.serial, false, true);
  }
}

bool box_window_up() { return box_window != 0; }
