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
