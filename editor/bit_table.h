// The built-in bit table of the two pixel words: 1536 values of 0 or 1, the first 768 for
// SAVED!, the next 768 for Config over Load, and the cell each value of a picture fills.
#pragma once

#include <array>
#include <cstdint>

constexpr int bit_picture_values = 768;
constexpr int bit_table_size = 2 * bit_picture_values;

struct BitCell {
  int16_t column;  // 1 to 48
  int16_t row;     // 1 to 16
};

// Value n of a picture (from 0): the upper eight rows come first, column by column from
// top to bottom, then the lower eight rows the same way.
constexpr BitCell bit_cell(int n) {
  constexpr int half = bit_picture_values / 2;
  return {static_cast<int16_t>((n % half) / 8 + 1),
          static_cast<int16_t>(n % 8 + 1 + (n >= half ? 8 : 0))};
}

extern const std::array<int16_t, bit_table_size> bit_table;
