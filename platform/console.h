// The text console on the screen: 8 x 16 cells (160 x 56 on 1280 x 900), a text cursor,
// a foreground colour over an opaque black background, print zones of 14 columns and
// scrolling of rows 1 to 55.
#pragma once

#include <cstdint>
#include <string>

// A tab moves to the next of the columns 1 + n x tab_width.
constexpr int tab_width = 8;

// The number of text columns on the screen (160 on 1280 x 900); 0 without a screen.
int text_columns();

// The cursor's row and column count from 1; a place outside the text grid is ignored.
// Without a column the cursor keeps its column. After a character printed in the last column
// the cursor stands past it (column 161) until the next character wraps or a line end.
void locate_cursor(int row);
void locate_cursor(int row, int column);
int cursor_row();
int cursor_column();
// Every screen pixel opaque black, the text cursor at row 1, column 1.
void clear_screen();
// The foreground colour of later text; the background is always opaque black.
void set_color(uint32_t colour);
// The cursor at row 1, column 1 and the foreground opaque white, as at start.
void reset_console();

// Prints the text at the cursor, with or without a line end after it.
void print_string(const std::string& text, bool line_end);
// Moves to column 1 of the next row when the text would run past the last column.
void wrap_before_print(const std::string& text);
// Prints blanks up to the next 14-column print zone.
void print_tab_zone();
// An ordinary printed line: the wrap check, the text and a line end.
void print_line(const std::string& text);
