// The tile bundle file: reading its header and tile names into the grid, and writing it
// back from the header texts and the names the editor holds.
#include <string>

#include "bundle_paths.h"
#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"
#include "tile_grid.h"

#define STEP_BASE 11000

namespace {

const std::string bundle_marker = "TILEDATA_START";
// The name of every cell until its own is read.
const std::string preset_name = "0";

// A column or row count below 1 gives no cells in that direction.
int16_t grid_count(const std::string& text) {
  const int16_t count = int16_of_string(text);
  return count < 1 ? int16_t{0} : count;
}

}  // namespace

void read_bundle_header(Editor& ed) {
  STEP(open_file(bundle_path(ed), FileMode::input));
  // A bundle that could not be opened is not searched: its open was reported once, and the
  // header stays as it was.
  if (!file_is_open()) return;
  for (;;) {
    if (STEP_TEST(end_of_file() != 0)) break;
    STEP(input_string_from_file(ed.scan_field));
    if (STEP_TEST(ed.scan_field == bundle_marker)) break;
  }
  STEP(input_string_from_file(ed.header_field_1));
  STEP(input_string_from_file(ed.header_field_2));
  STEP(input_string_from_file(ed.header_field_3));
  STEP(input_string_from_file(ed.header_field_4));
  STEP(input_string_from_file(ed.header_field_5));
  STEP(input_string_from_file(ed.header_field_6));
  STEP(ed.tiles_across = grid_count(ed.header_field_5));
  STEP(ed.tiles_down = grid_count(ed.header_field_6));
  STEP(ed.header_values[1] = int16_of_string(ed.header_field_1));
  STEP(ed.header_values[2] = int16_of_string(ed.header_field_2));
  STEP(ed.header_values[3] = int16_of_string(ed.header_field_3));
  STEP(ed.header_values[4] = int16_of_string(ed.header_field_4));
}

void read_tile_grid(Editor& ed) {
  // Without an open bundle there is nothing to read: the grid stays as it was.
  if (!file_is_open()) return;
  STEP(create_grid(ed.grid, ed.tiles_across, ed.tiles_down));
  for_each_cell(ed, [&] {
    STEP(set_tile_name(ed.grid, ed.cell_x, ed.cell_y, preset_name));
    STEP(set_tile_offset(ed.grid, ed.cell_x, ed.cell_y, 1, 0));
    STEP(set_tile_offset(ed.grid, ed.cell_x, ed.cell_y, 2, 0));
  });
  for_each_cell(ed, [&] {
    STEP(input_string_from_file(ed.cell_name));
    STEP(set_tile_name(ed.grid, ed.cell_x, ed.cell_y, ed.cell_name));
  });
  STEP(close_file());
}

void write_bundle(Editor& ed) {
  STEP(open_file(bundle_path(ed), FileMode::output));
  STEP(print_to_file(bundle_marker));
  STEP(print_to_file(ed.header_field_1 + "," + ed.header_field_2 + "," + ed.header_field_3 + "," +
                     ed.header_field_4 + "," + ed.header_field_5 + "," + ed.header_field_6));
  const int32_t rows = ed.tiles_down;
  for (int32_t y = 1; y <= rows; ++y) {
    ed.cell_y = static_cast<int16_t>(y);
    STEP(ed.work_text.clear());
    const int32_t columns = ed.tiles_across;
    for (int32_t x = 1; x <= columns; ++x) {
      ed.cell_x = static_cast<int16_t>(x);
      STEP(ed.cell_name = tile_name(ed.grid, ed.cell_x, ed.cell_y));
      STEP({
        if (ed.cell_x > 1) ed.work_text += ',';
        ed.work_text += ed.cell_name;
      });
    }
    STEP(print_to_file(ed.work_text));
  }
  STEP(close_file());
}
