// What the end-to-end tests of the tool itself share: tile pictures made on the spot, the
// test whether a text stands in the window's character cells, and the look for error boxes.
#pragma once

#include <cstdint>
#include <string>

#include "harness.h"

namespace e2e {

// A picture of width x height pixels of one opaque colour (0xRRGGBB), as PNG bytes.
std::string png(unsigned width, unsigned height, uint32_t colour);

// True when the text stands in the cells from (row, column) on: every glyph pixel lit,
// every other pixel of the cell black, whatever the colour.
bool shows(const Screenshot& s, int row, int column, const std::string& text);

// Waits until the window shows the text in the cells from (row, column) on; false after the
// harness's patience.
bool wait_for_text(const ProgramRun& run, unsigned long window, int row, int column,
                   const std::string& text);

// Waits until the window shows the text from column 1 of some row; false after the harness's
// patience.
bool wait_for_row_text(const ProgramRun& run, unsigned long window, const std::string& text);

// Waits until the window shows a dialogue: its message, "(q to cancel)" and the prompt "==> "
// in three rows below the bundle list; false after the harness's patience.
bool wait_for_dialogue(const ProgramRun& run, unsigned long window, const std::string& message);

// True when no error box of the program is up now. A box stops the program at the end of the
// step that failed, so a test first waits for what only a pass after its risky step draws;
// no box is up then, unless that step raised one.
bool no_error_box();

}  // namespace e2e
