// The tile grid and its access rule.
#include "tile_grid.h"

#include "errors.h"

namespace {

bool inside(const TileGrid& grid, int x, int y) {
  return x >= 0 && x <= grid.across && y >= 0 && y <= grid.down;
}

std::size_t cell_index(const TileGrid& grid, int x, int y) {
  return static_cast<std::size_t>(y) * (grid.across + 1) + x;
}

// A read outside the grid takes index 0 in place of each index that is outside.
std::size_t read_index(const TileGrid& grid, int x, int y) {
  if (!inside(grid, x, y)) raise_error(error_subscript_out_of_range);
  const int column = (x >= 0 && x <= grid.across) ? x : 0;
  const int row = (y >= 0 && y <= grid.down) ? y : 0;
  return cell_index(grid, column, row);
}

}  // namespace

void create_grid(TileGrid& grid, int16_t across, int16_t down) {
  grid.across = across;
  grid.down = down;
  const std::size_t cells = static_cast<std::size_t>(across + 1) * (down + 1);
  // A grid too large for the memory unwinds to the out-of-memory stop.
  grid.names.assign(cells, std::string());
  grid.offsets.assign(cells, {0, 0, 0});
}

const std::string& tile_name(const TileGrid& grid, int x, int y) {
  static const std::string nothing;
  if (error_pending()) return nothing;
  return grid.names[read_index(grid, x, y)];
}

void set_tile_name(TileGrid& grid, int x, int y, const std::string& name) {
  if (error_pending()) return;
  if (!inside(grid, x, y)) {
    raise_error(error_subscript_out_of_range);
    return;
  }
  grid.names[cell_index(grid, x, y)] = name;
}

int16_t tile_offset(const TileGrid& grid, int x, int y, int component) {
  if (error_pending()) return 0;
  return grid.offsets[read_index(grid, x, y)][component];
}

void set_tile_offset(TileGrid& grid, int x, int y, int component, int16_t value) {
  if (error_pending()) return;
  if (!inside(grid, x, y)) {
    raise_error(error_subscript_out_of_range);
    return;
  }
  grid.offsets[cell_index(grid, x, y)][component] = value;
}
