// Keyboard and mouse in the editing loop: one key per pass through the command table, and
// every waiting mouse event, with the drag that sets the selected cell's offsets.
#include <string>

#include "key_codes.h"
#include "keyboard.h"
#include "mouse.h"
#include "routines.h"
#include "step_scheduler.h"
#include "tile_grid.h"

#define STEP_BASE 15000

namespace {

enum OffsetComponent { offset_x = 1, offset_y = 2 };

const std::string key_escape = "\x1b";
const std::string key_space = " ";
const std::string key_left = extended_key(queue_left);
const std::string key_up = extended_key(queue_up);
const std::string key_right = extended_key(queue_right);
const std::string key_down = extended_key(queue_down);
const std::string key_f2 = extended_key(queue_f2);
const std::string key_f3 = extended_key(queue_f3);

// Adds delta to an offset of the selected cell; 16-bit values wrap.
void nudge_offset(Editor& ed, int component, int delta) {
  const int16_t value = tile_offset(ed.grid, ed.selected_x, ed.selected_y, component);
  set_tile_offset(ed.grid, ed.selected_x, ed.selected_y, component, static_cast<int16_t>(value + delta));
}

void set_offset(Editor& ed, int component, int value) {
  set_tile_offset(ed.grid, ed.selected_x, ed.selected_y, component, static_cast<int16_t>(value));
}

// A step back from the first column or row leads to the last one.
int16_t step_back(int16_t position, int16_t count) {
  const int previous = position - 1;
  return previous <= 0 ? count : static_cast<int16_t>(previous);
}

// A step past the last column or row leads to the first one; counted in 32 bits, so the
// step past 32767 leads there too.
int16_t step_on(int16_t position, int16_t count) {
  const int next = position + 1;
  return next > count ? int16_t{1} : static_cast<int16_t>(next);
}

}  // namespace

void read_keys(Editor& ed) {
  std::string key_pressed;
  STEP(key_pressed = inkey_string());
  if (STEP_TEST(key_pressed.empty())) {
    draw_status_panel(ed);
    return;
  }
  if (STEP_TEST(key_pressed == key_escape)) stop_program();
  if (STEP_TEST(key_is_down(held_left_alt) == -1)) {
    if (STEP_TEST(key_is_down(held_left) == -1)) STEP(nudge_offset(ed, offset_x, -1));
    if (STEP_TEST(key_is_down(held_up) == -1)) STEP(nudge_offset(ed, offset_y, -1));
    if (STEP_TEST(key_is_down(held_right) == -1)) STEP(nudge_offset(ed, offset_x, +1));
    if (STEP_TEST(key_is_down(held_down) == -1)) STEP(nudge_offset(ed, offset_y, +1));
  }
  if (STEP_TEST(key_pressed == key_left))
    STEP(ed.selected_x = step_back(ed.selected_x, ed.tiles_across));
  if (STEP_TEST(key_pressed == key_up)) STEP(ed.selected_y = step_back(ed.selected_y, ed.tiles_down));
  if (STEP_TEST(key_pressed == key_right)) STEP(ed.selected_x = step_on(ed.selected_x, ed.tiles_across));
  if (STEP_TEST(key_pressed == key_down)) STEP(ed.selected_y = step_on(ed.selected_y, ed.tiles_down));
  if (STEP_TEST(key_pressed == key_space)) STEP(ed.align_mode = (ed.align_mode + 1) % 3);
  if (STEP_TEST(key_pressed == key_f3)) load_bundle(ed);
  if (STEP_TEST(key_pressed == key_f2)) save_bundle(ed);
  if (STEP_TEST(key_pressed == "4")) STEP(nudge_offset(ed, offset_x, -1));
  if (STEP_TEST(key_pressed == "8")) STEP(nudge_offset(ed, offset_y, -1));
  if (STEP_TEST(key_pressed == "5")) {
    STEP(set_offset(ed, offset_x, 0));
    STEP(set_offset(ed, offset_y, 0));
  }
  if (STEP_TEST(key_pressed == "6")) STEP(nudge_offset(ed, offset_x, +1));
  if (STEP_TEST(key_pressed == "2")) STEP(nudge_offset(ed, offset_y, +1));
  load_selected_tile(ed);
}

void read_mouse(Editor& ed) {
  while (STEP_TEST(next_mouse_event() == -1)) {
    STEP(ed.pointer_x = static_cast<int16_t>(mouse_x() - ed.screen_width / 2));
    STEP(ed.pointer_y = static_cast<int16_t>(mouse_y() - ed.screen_height / 2));
    STEP(ed.left_button = static_cast<int16_t>(mouse_button_down(1)));
  }
  if (STEP_TEST(ed.left_button == -1)) {
    if (STEP_TEST(ed.dragging == 0)) {
      STEP(ed.dragging = 1);
      STEP(ed.drag_start_x = ed.pointer_x);
      STEP(ed.drag_start_y = ed.pointer_y);
    }
    // The sum of the two positions, not their difference.
    STEP(set_offset(ed, offset_x, ed.drag_start_x + ed.pointer_x));
    STEP(set_offset(ed, offset_y, ed.drag_start_y + ed.pointer_y));
  }
  if (STEP_TEST(ed.left_button == 0)) STEP(ed.dragging = 0);
}
