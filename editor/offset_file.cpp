// The offset file: one line per cell of the tile grid, in cell order, holding the raw X and Y
// offset that loading reads back and a tile definition with the negated offsets that nothing
// reads. Lines are matched to cells by their position alone.
#include "bundle_paths.h"

#include <cstdint>
#include <string>

#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"
#include "tile_grid.h"

#define STEP_BASE 17000

namespace {

// The line of one cell: the offsets, then the definition with both offsets negated in 16 bits
// (so -32768 stays -32768). Built into line, whose memory serves every line of a save: once it
// has held the longest line, a line allocates nothing.
const std::string& offset_line(const Editor& ed, int x, int y, std::string& line) {
  const int16_t offset_x = tile_offset(ed.grid, x, y, 1);
  const int16_t offset_y = tile_offset(ed.grid, x, y, 2);
  const std::string& name = tile_name(ed.grid, x, y);
  line.clear();
  append_integer_text(line, offset_x);
  line += ',';
  append_integer_text(line, offset_y);
  line += ",tilefromtexture ";
  line += name;
  line += " { file \"/tiles/";
  line += name;
  line += ".png\" xoffset";
  append_integer_text(line, wrap16(-static_cast<long long>(offset_x)));
  line += " yoffset ";
  append_integer_text(line, wrap16(-static_cast<long long>(offset_y)));
  line += " }";
  return line;
}

}  // namespace

void save_offsets(Editor& ed) {
  std::string line;
  STEP(open_file(offset_file_path(ed), FileMode::output));
  for_each_cell(ed, [&] { STEP(print_to_file(offset_line(ed, ed.cell_x, ed.cell_y, line))); });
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
