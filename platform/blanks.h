// The blanks around a number in a number text and around a field of a text file: spaces and
// tabs.
#pragma once

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
