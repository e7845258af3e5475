// The save (F2) and load (F3) dialogues: the bundle list, a message naming the current
// bundle, "(q to cancel)" and the typed answer, then the writing or the reading of the
// bundle file and its offset file. Their text stands over the frame of the pass.
#include <string>

#include "bundle_paths.h"
#include "console.h"
#include "line_editor.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"

#define STEP_BASE 18000

namespace {

// The first half of both dialogues: lists the bundles, prints the message with the current
// bundle name and reads the answer into typed_name. False when the answer is the cancel "q";
// otherwise a non-empty answer has become the bundle name.
bool ask_bundle_name(Editor& ed, const std::string& message) {
  list_bundle_files(ed);
  STEP(print_line(message + ed.bundle_name));
  STEP(print_line("(q to cancel)"));
  STEP(print_string("==> ", false));
  STEP(input_from_keyboard(ed.typed_name); if (stop_requested()) stop_program());
  if (STEP_TEST(ed.typed_name == "q")) return false;
  STEP(if (!ed.typed_name.empty()) ed.bundle_name = ed.typed_name);
  return true;
}

// A coordinate outside 1..count wraps as the cursor keys wrap it: past the end to 1, below 1
// to the count.
void wrap_into_grid(int16_t& coordinate, int16_t count) {
  STEP(if (coordinate > count) coordinate = 1);
  STEP(if (coordinate < 1) coordinate = count);
}

}  // namespace

// Each writer is tried whatever happened to the other, and reports its own failures.
void save_bundle(Editor& ed) {
  if (!ask_bundle_name(ed, "SAVE FILE  ... leave empty to keep using ")) return;
  STEP(ed.banner_saved_timer = 1);
  write_bundle(ed);
  save_offsets(ed);
}

// A bundle that exists but cannot be opened has had its open's error reported; the dialogue
// then ends there, keeping the header, the grid, its offsets and the selection.
void load_bundle(Editor& ed) {
  if (!ask_bundle_name(ed, "LOAD FILE  ... leave empty to reload ")) return;
  if (STEP_TEST(file_exists(bundle_path(ed)) == 0)) return;
  STEP(ed.banner_config_load_timer = 1);
  read_bundle_header(ed);
  if (STEP_TEST(!file_is_open())) return;
  read_tile_grid(ed);
  wrap_into_grid(ed.selected_x, ed.tiles_across);
  wrap_into_grid(ed.selected_y, ed.tiles_down);
  if (STEP_TEST(file_exists(offset_file_path(ed)) != 0))
    load_offsets(ed);
  else
    save_offsets(ed);
}
