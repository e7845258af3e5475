// The tile grid's access rule: a cell outside 0..tiles_across x 0..tiles_down raises
// error 9; a read then yields index 0 in place of each index outside, a write changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "editor_state.h"

// Drops the grid and creates one of columns 0..across and rows 0..down, names empty, offsets 0.
void create_grid(TileGrid& grid, int16_t across, int16_t down);

// The name stays valid until the grid changes.
const std::string& tile_name(const TileGrid& grid, int x, int y);
void set_tile_name(TileGrid& grid, int x, int y, const std::string& name);
// Component 1 is the X offset, 2 the Y offset.
int16_t tile_offset(const TileGrid& grid, int x, int y, int component);
void set_tile_offset(TileGrid& grid, int x, int y, int component, int16_t value);

// Visits every cell of the grid proper in cell order, row by row, through the editor's shared
// positions cell_x and cell_y. The loops take their bounds once and count in 32 bits, so a
// bound of 32767 ends after its last cell.
template <typename Visit>
void for_each_cell(Editor& ed, Visit visit) {
  const int32_t rows = ed.tiles_down;
  for (int32_t y = 1; y <= rows; ++y) {
    ed.cell_y = static_cast<int16_t>(y);
    const int32_t columns = ed.tiles_across;
    for (int32_t x = 1; x <= columns; ++x) {
      ed.cell_x = static_cast<int16_t>(x);
      visit();
    }
  }
}
