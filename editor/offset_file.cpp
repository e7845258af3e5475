// The offset file: one line per cell of the tile grid, in cell order, holding the raw X and Y
// offset that loading reads back and a tile definition with the negated offsets that nothing
// reads. Lines are matched to cells by their position alone.
#include "bundle_paths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"
#include "tile_grid.h"

#define STEP_BASE 17000

namespace {

// Copies the text to out and gives the end of the copy.
char* put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// The line of one cell: the offsets, then the definition with both offsets negated in 16 bits
// (so -32768 stays -32768). Built into line, whose memory serves every line of a save: it is
// given room for the longest number texts first and cut to what was written.
const std::string& offset_line(const Editor& ed, int x, int y, std::string& line) {
  constexpr std::string_view definition = ",tilefromtexture ";
  constexpr std::string_view path = " { file \"/tiles/";
  constexpr std::string_view x_word = ".png\" xoffset";
  constexpr std::string_view y_word = " yoffset ";
  constexpr std::string_view end = " }";
  constexpr std::size_t fixed_room = 4 * longest_integer_text + 1 + definition.size() + path.size() +
                                     x_word.size() + y_word.size() + end.size();
  const int16_t offset_x = tile_offset(ed.grid, x, y, 1);
  const int16_t offset_y = tile_offset(ed.grid, x, y, 2);
  const int16_t negated_x = wrap16(-static_cast<long long>(offset_x));
  const int16_t negated_y = wrap16(-static_cast<long long>(offset_y));
  const std::string& name = tile_name(ed.grid, x, y);
  line.resize(fixed_room + 2 * name.size());
  char* out = line.data();
  out = write_integer_text(out, offset_x);
  out = put(out, ",");
  out = write_integer_text(out, offset_y);
  out = put(out, definition);
  out = put(out, name);
  out = put(out, path);
  out = put(out, name);
  out = put(out, x_word);
  out = write_integer_text(out, negated_x);
  out = put(out, y_word);
  out = write_integer_text(out, negated_y);
  out = put(out, end);
  line.resize(std::size_t(out - line.data()));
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
