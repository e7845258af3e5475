// The status panel printed over the frame in every pass without a key: the offsets under
// their heading, the alignment mode with its hint, the selection and grid size, the tile name,
// the tile's size as shown and the bundle name, in colours that pulse with the frame.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console.h"
#include "draw.h"
#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "tile_grid.h"

#define STEP_BASE 16000

namespace {

// Each text is 21 characters, so a shorter mode name blanks out a longer one's rest.
constexpr std::array<std::string_view, 3> align_texts = {
    "ALIGN: MIDDLE        ",
    "ALIGN: BOTTOM        ",
    "ALIGN: BOTTOM RIGHT  ",
};

const std::string offset_heading = "OFFSET:    X    |    Y";
const std::string align_hint = "Press <space> to change";

// The panel's line, kept from pass to pass so that joining a line allocates nothing once it
// has grown to the longest line printed.
std::string line;

const std::string& joined(std::initializer_list<std::string_view> parts) {
  line.clear();
  for (const std::string_view part : parts) line.append(part);
  return line;
}

std::string_view align_text(int16_t mode) {
  return mode >= 0 && mode < static_cast<int16_t>(align_texts.size()) ? align_texts[mode]
                                                                      : std::string_view();
}

}  // namespace

void draw_status_panel(Editor& ed) {
  int16_t pulse_shade = 0;
  int16_t panel_column = 0;
  std::string name;
  STEP(pulse_shade = wrap16(round_single(200 + 40 * ed.pulse)));

  STEP(set_color(rgba_color(192, 192, pulse_shade, 255)));
  STEP(locate_cursor(5, 1));
  STEP(print_line(joined({"Selection X: ", integer_to_text(ed.selected_x), "/", ed.header_field_5})));
  STEP(print_line(joined({"Selection Y: ", integer_to_text(ed.selected_y), "/", ed.header_field_6})));
  STEP(name = tile_name(ed.grid, ed.selected_x, ed.selected_y));
  STEP(print_line(joined({"Tile number:  ", name})));

  STEP(set_color(rgba_color(pulse_shade, 0, 0, 255)));
  STEP(locate_cursor(8, 14));
  STEP(print_line(
      joined({double_to_text(ed.zoomed_width), "x", ltrim_string(double_to_text(ed.zoomed_height))})));

  STEP(set_color(rgba_color(192, 192, pulse_shade, 255)));
  STEP(print_line(joined({"FILE: ", ed.bundle_name})));

  STEP(set_color(rgba_color(192, 192, pulse_shade + 30, 255)));
  STEP(locate_cursor(1, 1));
  STEP(print_line(offset_heading));
  STEP(locate_cursor(2, 11));
  STEP(print_line(joined({integer_to_text(ed.shown_offset_x), " "})));
  STEP(locate_cursor(2, 21));
  STEP(print_line(joined({integer_to_text(ed.shown_offset_y), " "})));

  STEP(set_color(rgba_color(192, pulse_shade, 192, 255)));
  STEP(panel_column = wrap16(round_half_even(round_single(ed.screen_width / 9.0) / 2.0)));
  STEP(locate_cursor(1, panel_column + 4));
  STEP(print_line(joined({align_text(ed.align_mode)})));
  STEP(locate_cursor(2, panel_column));
  STEP(set_color(
      rgba_color(255, 255, 255, static_cast<int>(round_half_even(64 + absolute_value(64 * ed.pulse))))));
  STEP(print_line(align_hint));
}
