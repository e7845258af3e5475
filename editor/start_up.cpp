// Start-up and the editing loop: the window and the screen, the prompt for a bundle, the
// reading of the bundle and the first tile, then one pass after another without end.
#include <string>

#include "bundle_paths.h"
#include "console.h"
#include "display.h"
#include "draw.h"
#include "image.h"
#include "line_editor.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"

#define STEP_BASE 10000

namespace {

// The frame counter's period: the selected tile is read from its file again every 100th pass.
constexpr int16_t reload_period = 100;

}  // namespace

void start_editor(Editor& ed) {
  STEP(set_window_title("Tarnwick"));
  STEP(ed.screen_width = 1280);
  STEP(ed.screen_height = 900);
  STEP(set_screen(new_image(ed.screen_width, ed.screen_height, 32)));
  // A bundle that exists but cannot be opened has had its open reported: the prompt comes
  // again, and nothing is read or written for it.
  do {
    choose_bundle(ed);
    read_bundle_header(ed);
  } while (STEP_TEST(!file_is_open()));
  STEP(ed.selected_x = 1);
  STEP(ed.selected_y = 1);
  STEP(ed.shown_offset_x = 0);
  STEP(ed.shown_offset_y = 0);
  STEP(ed.tile_rect = TileRect{});
  STEP(ed.frame_counter = 0);
  fill_bit_pictures(ed);
  read_tile_grid(ed);
  // An existing offset file is not read here: every offset starts at 0.
  if (STEP_TEST(file_exists(offset_file_path(ed)) == 0)) save_offsets(ed);
  load_corner_picture(ed);
  STEP(ed.dragging = 0);
  load_selected_tile(ed);
  main_loop(ed);
}

// Asks for a bundle name until "tiles/" + name + ".zelk" is an existing file.
void choose_bundle(Editor& ed) {
  do {
    STEP(clear_screen());
    list_bundle_files(ed);
    STEP(print_string("Operate on file?: ", false));
    STEP(input_from_keyboard(ed.bundle_name); if (stop_requested()) stop_program());
  } while (STEP_TEST(file_exists(bundle_path(ed)) == 0));
}

void load_corner_picture(Editor& ed) {
  STEP(ed.corner_image = load_image_file("writetile.png"));
  STEP(ed.corner_width = static_cast<int16_t>(image_width(ed.corner_image)));
  STEP(ed.corner_height = static_cast<int16_t>(image_height(ed.corner_image)));
}

void main_loop(Editor& ed) {
  for (;;) run_pass(ed);
}

void run_pass(Editor& ed) {
  STEP(display_frame());
  STEP(clear_screen());
  draw_frame_overlay(ed);
  pulse_tick(ed);
  read_keys(ed);
  read_mouse(ed);
  STEP(ed.frame_counter = static_cast<int16_t>(ed.frame_counter + 1));
  if (STEP_TEST(ed.frame_counter == reload_period)) load_selected_tile(ed);
  if (STEP_TEST(ed.frame_counter == reload_period)) STEP(ed.frame_counter = 0);
}
