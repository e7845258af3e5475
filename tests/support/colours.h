// Colour values the tests expect on the screen.
#pragma once

#include <cstdint>

constexpr uint32_t opaque_black = 0xFF000000u;
constexpr uint32_t opaque_white = 0xFFFFFFFFu;
