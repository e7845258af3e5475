// The text console: a cursor on a grid of 8 x 16 cells over the screen, cells painted whole
// (glyph pixels blended with the foreground colour, the rest opaque black), line wrap,
// print zones, the control bytes and scrolling of the text window, rows 1 to one above the last.
// A character printed in the last column leaves the cursor past the row's end; the next
// character wraps, so a line that exactly fills its row ends on the next row, not below it.
#include "console.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <thread>

#include "display.h"
#include "errors.h"
#include "font.h"
#include "image.h"
#include "pixel_rules.h"

namespace {

constexpr int cell_width = 8;
constexpr int cell_height = 16;
constexpr int zone_width = 14;
constexpr uint32_t background = 0xFF000000u;
constexpr uint32_t default_foreground = 0xFFFFFFFFu;

int row = 1;
int column = 1;
uint32_t foreground = default_foreground;

int columns_of(const Image& screen) { return screen.width / cell_width; }
int rows_of(const Image& screen) { return screen.height / cell_height; }
// The text window scrolls; the screen's last row lies below it and is reached only by placing
// the cursor there.
int window_bottom(const Image& screen) { return std::max(1, rows_of(screen) - 1); }

// The screen when text can go on it: set and at least one cell large. A cursor left outside
// by a larger screen before is brought inside, so no cell is painted beyond the pixels.
Image* text_screen() {
  Image* screen = screen_image();
  if (screen == nullptr || columns_of(*screen) < 1 || rows_of(*screen) < 1) return nullptr;
  row = std::min(row, rows_of(*screen));
  if (column > columns_of(*screen) + 1) column = columns_of(*screen);
  return screen;
}

bool past_row_end(const Image& screen) { return column > columns_of(screen); }

bool on_grid(const Image& screen, int r, int c) {
  return r >= 1 && r <= rows_of(screen) && c >= 1 && c <= columns_of(screen);
}

// Moves the pixel rows of the text window up by one text row; the freed bottom row turns black.
void scroll_window(Image& screen) {
  const std::size_t row_pixels = static_cast<std::size_t>(screen.width) * cell_height;
  const std::size_t window_pixels = row_pixels * window_bottom(screen);
  uint32_t* pixels = screen.pixels.data();
  note_screen_changed();
  std::memmove(pixels, pixels + row_pixels, (window_pixels - row_pixels) * sizeof(uint32_t));
  std::fill(pixels + window_pixels - row_pixels, pixels + window_pixels, background);
}

// Column 1 of the next row; from the window's bottom row or below the window scrolls instead
// and the cursor stays on (or comes back to) its bottom row.
void line_end(Image& screen) {
  column = 1;
  if (row >= window_bottom(screen)) {
    scroll_window(screen);
    row = window_bottom(screen);
  } else {
    ++row;
  }
}

void paint_cell(Image& screen, unsigned char code) {
  const int left = (column - 1) * cell_width;
  const int top = (row - 1) * cell_height;
  for (int y = 0; y < cell_height; ++y) {
    const unsigned char bits = font_8x16[code][y];
    uint32_t* pixel = screen.pixels.data() + static_cast<std::size_t>(top + y) * screen.width + left;
    for (int x = 0; x < cell_width; ++x)
      pixel[x] = (bits & (0x80 >> x)) ? blend_over(pixel[x], foreground) : background;
  }
}

// Paints the character at the cursor and moves on; a cursor past the row's end wraps first.
void put_character(Image& screen, unsigned char code) {
  if (past_row_end(screen)) line_end(screen);
  paint_cell(screen, code);
  ++column;
}

// A stop is every width-th column from column 1 that still has the whole width left on the
// row, and the row's end.
bool at_stop(const Image& screen, int width) {
  return column == 1 || past_row_end(screen) ||
         ((column - 1) % width == 0 && column + width - 1 <= columns_of(screen));
}

// Blanks, at least one, until the cursor stands on a stop; with no stop left on the row the
// blanks run to its end.
void blanks_to_stop(Image& screen, int width) {
  do {
    put_character(screen, ' ');
  } while (!at_stop(screen, width));
}

// The bytes that move the cursor or pause paint no cell of their own; every other byte is a glyph.
void act_on(Image& screen, unsigned char code) {
  switch (code) {
    case 7:  // the bell: a pause
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      break;
    case 9:  // tab
      blanks_to_stop(screen, tab_width);
      break;
    case 10:
    case 13: line_end(screen); break;
    case 11:  // home: the text window's top row
      row = 1;
      column = 1;
      break;
    case 12:  // form feed
      clear_screen();
      break;
    case 28:  // cursor right, left, up and down, within the text window
      if (column < columns_of(screen)) ++column;
      break;
    case 29:
      if (column > 1) --column;
      break;
    case 30:
      if (row > 1) row = std::min(row - 1, window_bottom(screen));
      break;
    case 31:
      if (row < window_bottom(screen)) ++row;
      break;
    default: put_character(screen, code);
  }
}

}  // namespace

void clear_screen() {
  if (error_pending()) return;
  Image* screen = screen_image();
  if (screen == nullptr) return;
  // wchar_t is 32 bits here, and the C library's wide fill is its fastest fill of a pattern:
  // the editing pass took about half as long again with a plain std::fill of the pixels.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  std::wmemset(reinterpret_cast<wchar_t*>(screen->pixels.data()), static_cast<wchar_t>(background),
               screen->pixels.size());
  note_screen_changed();
  row = 1;
  column = 1;
}

void reset_console() {
  row = 1;
  column = 1;
  foreground = default_foreground;
}

// The cursor keeps its column, past the row's end included.
void locate_cursor(int new_row) {
  if (error_pending()) return;
  const Image* screen = text_screen();
  if (screen == nullptr || !on_grid(*screen, new_row, 1)) return;
  row = new_row;
}

void locate_cursor(int new_row, int new_column) {
  if (error_pending()) return;
  const Image* screen = text_screen();
  if (screen == nullptr || !on_grid(*screen, new_row, new_column)) return;
  row = new_row;
  column = new_column;
}

int cursor_row() { return row; }
int cursor_column() { return column; }

int text_columns() {
  const Image* screen = screen_image();
  return screen == nullptr ? 0 : columns_of(*screen);
}

void set_color(uint32_t colour) {
  if (error_pending()) return;
  foreground = colour;
}

void print_string(const std::string& text, bool with_line_end) {
  if (error_pending()) return;
  Image* screen = text_screen();
  if (screen == nullptr) return;
  note_screen_changed();
  for (const char c : text) act_on(*screen, static_cast<unsigned char>(c));
  if (with_line_end) line_end(*screen);
}

void wrap_before_print(const std::string& text) {
  if (error_pending()) return;
  Image* screen = text_screen();
  if (screen == nullptr) return;
  if (column != 1 && column + static_cast<long long>(text.size()) - 1 > columns_of(*screen))
    line_end(*screen);
}

void print_tab_zone() {
  if (error_pending()) return;
  Image* screen = text_screen();
  if (screen == nullptr) return;
  note_screen_changed();
  blanks_to_stop(*screen, zone_width);
}

void print_line(const std::string& text) {
  wrap_before_print(text);
  print_string(text, true);
}
