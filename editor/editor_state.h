// The editor's state: one object, owned by start-up, that every routine of the editor
// reads and writes. Integers are 16-bit signed and wrap; texts are byte strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "folder_listing.h"

// The screen rectangle the selected tile is drawn into; its sides are whole numbers.
struct TileRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TileRect&) const = default;
};

// Alignment modes of the enlarged tile.
enum AlignMode : int16_t { align_middle = 0, align_bottom = 1, align_bottom_right = 2 };

// A bit picture: 48 columns x 16 rows of cells holding 0 or 1, addressed from (1, 1).
constexpr int bit_columns = 48;
constexpr int bit_rows = 16;
using BitPicture = std::array<std::array<int16_t, bit_rows + 1>, bit_columns + 1>;

// The tile grid: columns 0..tiles_across and rows 0..tiles_down; row 0 and column 0 exist
// but hold nothing. Cells are reached only through the access rule of tile_grid.h.
struct TileGrid {
  int16_t across = 0;  // the grid's upper column index (tiles_across when it was created)
  int16_t down = 0;    // the grid's upper row index
  // (across + 1) x (down + 1) cells, row-major; before any reading only cell (0, 0) exists.
  std::vector<std::string> names{std::string()};
  std::vector<std::array<int16_t, 3>> offsets{{0, 0, 0}};  // component 1 X, 2 Y; 0 unused
};

struct Editor {
  int16_t screen_width = 0;
  int16_t screen_height = 0;
  std::string bundle_name;
  int16_t selected_x = 0, selected_y = 0;
  int16_t align_mode = align_middle;
  int16_t shown_offset_x = 0, shown_offset_y = 0;
  TileRect tile_rect;
  int16_t tile_image = 0;
  double zoomed_width = 0, zoomed_height = 0;
  int16_t corner_image = 0;
  int16_t corner_width = 0, corner_height = 0;
  int16_t frame_counter = 0;
  int16_t pointer_x = 0, pointer_y = 0;
  int16_t left_button = 0;
  int16_t dragging = 0;
  int16_t drag_start_x = 0, drag_start_y = 0;
  double pulse_phase = 0, pulse = 0;
  double guide_fade_centre = 0, guide_fade_baseline = 0, guide_fade_horizontal = 0;
  double banner_saved_timer = 0, banner_config_load_timer = 0;
  double anim_alpha = 0, anim_cell_size = 0;
  BitPicture banner_saved{}, banner_config_load{};

  // The tile bundle's header and grid.
  int16_t tiles_across = 0, tiles_down = 0;
  std::string header_field_1, header_field_2, header_field_3, header_field_4, header_field_5,
      header_field_6;
  std::array<int16_t, 5> header_values{};  // 1 to 4 used
  TileGrid grid;

  // Working values that live as long as the editor: the marker search and the grid reading
  // keep their last text from one reading to the next.
  std::string scan_field;
  std::string cell_name;
  int16_t cell_x = 0, cell_y = 0;
  std::string work_text, y_text;
  std::string typed_name;
  NameList folder_list, file_list;
};
