// The offset file: one line per cell of the tile grid, in cell order, holding the raw X and Y
// offset that loading reads back and a tile definition with the negated offsets that nothing
// reads. Lines are matched to cells by their position alone.
#include "bundle_paths.h"

#include <cstdint>

#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"
#include "tile_grid.h"

#define STEP_BASE 17000

namespace {

constexpr char quote = '"';

// The line of one cell: the offsets, then the definition with both offsets negated in 16 bits
// (so -32768 stays -32768). Built into one text whose memory serves every line.
const std::string& offset_line(const Editor& ed, int x, int y) {
  static std::string line;
  const int16_t offset_x = tile_offset(ed.grid, x, y, 1);
  const int16_t offset_y = tile_offset(ed.grid, x, y, 2);
  const int16_t negated_x = wrap16(-static_cast<long long>(offset_x));
  const int16_t negated_y = wrap16(-static_cast<long long>(offset_y));
  const std::string& name = tile_name(ed.grid, x, y);
  line.clear();
  append_integer_text(line, offset_x);
  line.append(",");
  append_integer_text(line, offset_y);
  line.append(",");
  line.append("tilefromtexture ").append(name).append(" { file ").append(1, quote);
  line.append("/tiles/").append(name).append(".png").append(1, quote);
  line.append(" xoffset");
  append_integer_text(line, negated_x);
  line.append(" yoffset ");
  append_integer_text(line, negated_y);
  line.append(" }");
  return line;
}

}  // namespace

std::string offset_file_path(const Editor& ed) { return "tiles/" + ed.bundle_name + ".ofst"; }

void save_offsets(Editor& ed) {
  STEP(open_file(offset_file_path(ed), FileMode::output));
  for_each_cell(ed, [&] { STEP(print_to_file(offset_line(ed, ed.cell_x, ed.cell_y))); });
  STEP(close_file());
}

// A field that cannot be read leaves its text empty, so a cell without a line gets 0 and 0.
void load_offsets(Editor& ed) {
  std::string definition;
  STEP(ed.work_text.clear(); ed.y_text.clear(); definition.clear());
  STEP(open_file(offset_file_path(ed), FileMode::input));
  for_each_cell(ed, [&] {
    STEP(input_string_from_file(ed.work_text));
    STEP(input_string_from_file(ed.y_text));
    STEP(input_string_from_file(definition));
    STEP(set_tile_offset(ed.grid, ed.cell_x, ed.cell_y, 1, int16_of_string(ed.work_text)));
    STEP(set_tile_offset(ed.grid, ed.cell_x, ed.cell_y, 2, int16_of_string(ed.y_text)));
  });
  STEP(close_file());
}
