// The frame the probe shows: each pixel's colour follows from its position alone, and no
// two pixels share one, so a picture shifted or flipped by a single pixel is caught.
#pragma once

#include <cstdint>

// 0xAARRGGBB: red the low byte of x, green the low byte of y, blue their high bits.
inline uint32_t probe_pixel(int x, int y) {
  const uint32_t high = uint32_t(x >> 8) | uint32_t(y >> 8) << 3;
  return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | (high * 8 + 3);
}
