// Reading printed text back from the screen: a cell shows a character when its glyph's pixels
// hold the expected colour and every other pixel of the cell is opaque black.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "colours.h"
#include "font.h"
#include "image.h"

// True when the cell at (row, column), both from 1, shows the character in that colour.
inline bool cell_shows(int row, int column, unsigned char code, uint32_t colour) {
  const Image& screen = *screen_image();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = screen.pixels[static_cast<std::size_t>((row - 1) * 16 + y) * screen.width +
                                       (column - 1) * 8 + x];
      const bool set = font_8x16[code][y] & (0x80 >> x);
      if (p != (set ? colour : opaque_black)) return false;
    }
  return true;
}

// Expects the text in the cells from (row, column) on, in that colour; reports the first cell that
// differs.
inline void expect_text(int row, int column, std::string_view text, uint32_t colour) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!cell_shows(row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]), colour)) {
      ADD_FAILURE() << "row " << row << ", column " << column + i << ": expected '" << text[i]
                    << "' of \"" << text << "\" in colour " << std::hex << colour;
      return;
    }
}

// True when no pixel of the row's cells from column first to last differs from opaque black.
inline bool row_is_blank(int row, int first = 1, int last = 160) {
  for (int column = first; column <= last; ++column)
    if (!cell_shows(row, column, ' ', opaque_black)) return false;
  return true;
}
