// The box window of the FreeGLUT host: the error box with Yes and No, or the critical box
// with one button, drawn in our own 8 x 16 font and answered by key or by a click.
#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <vector>

#include "font.h"
#include "glut_window.h"

namespace {

constexpr int margin = 16, line_height = 16, glyph_width = 8;
constexpr int button_width = 80, button_height = 24, button_gap = 16, min_width = 240;
constexpr uint32_t face = 0xFFD4D0C8, ink = 0xFF000000, button_face = 0xFFF0F0F0;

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

int box_window = 0;
unsigned shown_serial = 0;
bool shown_one_button = false;
BoxLayout layout;
std::vector<uint32_t> pixels;
WindowPicture picture;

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

void fill(int x, int y, int w, int h, uint32_t colour) {
  for (int row = y; row < y + h; ++row)
    std::fill_n(pixels.begin() + row * layout.width + x, w, colour);
}

void print_text(int x, int y, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char* glyph = font_8x16[static_cast<unsigned char>(text[i])];
    const int left = x + int(i) * glyph_width;
    for (int row = 0; row < line_height; ++row)
      for (int bit = 0; bit < glyph_width; ++bit)
        if (glyph[row] & (0x80 >> bit)) pixels[(y + row) * layout.width + left + bit] = ink;
  }
}

void paint() {
  pixels.assign(std::size_t(layout.width) * layout.height, face);
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    print_text(margin, margin + int(i) * line_height, layout.lines[i]);
  for (const Button& b : layout.buttons) {
    fill(b.x, b.y, button_width, button_height, ink);
    fill(b.x + 1, b.y + 1, button_width - 2, button_height - 2, button_face);
    const int label_width = int(std::string(b.label).size()) * glyph_width;
    print_text(b.x + (button_width - label_width) / 2, b.y + (button_height - line_height) / 2, b.label);
  }
}

void draw_box() {
  picture.draw(layout.height);
  glutSwapBuffers();
}

void answer(unsigned serial, bool yes) { glut_host().answer_box(serial, yes); }

void box_key(unsigned char key, int, int) {
  if (shown_one_button) {
    if (key == 13 || key == 27 || key == ' ') answer(shown_serial, true);
    return;
  }
  if (key == 'y' || key == 'Y' || key == 13) answer(shown_serial, true);
  if (key == 'n' || key == 'N' || key == 27) answer(shown_serial, false);
}

void box_click(int button, int state, int x, int y) {
  if (button != GLUT_LEFT_BUTTON || state != GLUT_UP) return;
  for (const Button& b : layout.buttons)
    if (x >= b.x && x < b.x + button_width && y >= b.y && y < b.y + button_height)
      answer(shown_serial, b.answer);
}

// The box window closed from outside (a window manager's close button): No, or OK.
void box_closed() {
  box_window = 0;
  answer(shown_serial, shown_one_button);
}

void close_box() {
  // FreeGLUT calls the close callback of a window it destroys: detach it first, as this
  // close is ours and answers nothing.
  glutSetWindow(box_window);
  glutCloseFunc(nullptr);
  glutDestroyWindow(box_window);
  box_window = 0;
}

void open_box(const BoxRequest& box, int main_width, int main_height) {
  layout = lay_out(box);
  shown_serial = box.serial;
  shown_one_button = box.one_button;
  glutInitWindowPosition(std::max(0, (main_width - layout.width) / 2),
                         std::max(0, (main_height - layout.height) / 2));
  glutInitWindowSize(layout.width, layout.height);
  box_window = glutCreateWindow(box.title.c_str());
  glutDisplayFunc(draw_box);
  glutKeyboardFunc(box_key);
  glutMouseFunc(box_click);
  glutCloseFunc(box_closed);
  paint();
  picture = WindowPicture{};  // a new window has a GL context of its own
  picture.upload(pixels.data(), layout.width, layout.height);
  draw_box();
}

}  // namespace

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
    if (box_window != 0) close_box();
    h.answer_box(request.serial, false, true);
  }
}

bool box_window_up() { return box_window != 0; }
