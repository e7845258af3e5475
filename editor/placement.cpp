// The placement of the selected tile: its picture loaded anew, its size doubled, its offsets
// copied for display, and the screen rectangle it is drawn into under the alignment mode.
#include <string>

#include "bundle_paths.h"
#include "image.h"
#include "routines.h"
#include "step_scheduler.h"
#include "tile_grid.h"

#define STEP_BASE 13000

namespace {

bool odd(int size) { return size % 2 == 1; }

// The picture's height is queried in every mode, so a picture that failed to load is
// reported here too, and the failed test then counts as true.
bool bottom_mode_with_even_height(const Editor& ed) {
  const bool even_height = !odd(image_height(ed.tile_image));
  return even_height && ed.align_mode == align_bottom;
}

}  // namespace

void load_selected_tile(Editor& ed) {
  std::string current_tile_name;
  double anchor_x = 0, anchor_y = 0;
  double& left = ed.tile_rect.left;
  double& top = ed.tile_rect.top;
  double& right = ed.tile_rect.right;
  double& bottom = ed.tile_rect.bottom;
  const double half_width = ed.screen_width / 2.0;
  const double half_height = ed.screen_height / 2.0;
  const double baseline = ed.screen_height / 1.5;

  STEP(current_tile_name = tile_name(ed.grid, ed.selected_x, ed.selected_y));
  // Only one tile picture is held: the previous one goes before the next is loaded.
  STEP(if (ed.tile_image != -1) free_image(ed.tile_image));
  STEP(ed.tile_image = load_image_file(tile_picture_path(current_tile_name)));
  STEP(ed.zoomed_width = 2 * image_width(ed.tile_image));
  STEP(ed.zoomed_height = 2 * image_height(ed.tile_image));
  STEP(ed.shown_offset_x = tile_offset(ed.grid, ed.selected_x, ed.selected_y, 1));
  STEP(ed.shown_offset_y = tile_offset(ed.grid, ed.selected_x, ed.selected_y, 2));

  if (STEP_TEST(odd(image_width(ed.tile_image))))
    STEP(anchor_x = 1 - ed.header_values[3]);
  else
    STEP(anchor_x = -ed.header_values[1]);
  if (STEP_TEST(odd(image_height(ed.tile_image))))
    STEP(anchor_y = 1 - ed.header_values[4]);
  else
    STEP(anchor_y = -ed.header_values[2]);

  // Offsets count picture pixels, two screen pixels each; doubled in 32 bits, never wrapped.
  const int doubled_x = 2 * ed.shown_offset_x;
  const int doubled_y = 2 * ed.shown_offset_y;
  if (STEP_TEST(ed.align_mode == align_bottom_right)) {
    STEP(left = doubled_x + (ed.screen_width - ed.zoomed_width) - 1);
    STEP(top = doubled_y + (ed.screen_height - ed.zoomed_height) - 1);
  } else {
    STEP(left = half_width - ed.zoomed_width / 2 + doubled_x - anchor_x);
    if (STEP_TEST(ed.align_mode == align_bottom))
      STEP(top = doubled_y + (baseline - ed.zoomed_height) - anchor_y);
    else
      STEP(top = half_height - ed.zoomed_height / 2 + doubled_y - anchor_y);
  }
  STEP(right = ed.zoomed_width + left);
  STEP(bottom = ed.zoomed_height + top);

  if (STEP_TEST(ed.align_mode <= align_bottom)) {
    STEP(left = left - 1);
    STEP(right = right - 1);
  }
  if (STEP_TEST(bottom_mode_with_even_height(ed))) {
    STEP(top = top - 1);
    STEP(bottom = bottom - 1);
  }
}
