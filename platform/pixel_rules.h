// The rules every drawing operation shares: the blending of one screen pixel, the rounding of
// a corner to a pixel and the clipping of a box to the screen.
#pragma once

#include <cmath>
#include <cstdint>

// Source over destination by the source's alpha A: 0 keeps the destination, 255 replaces all
// four bytes, 127 and 128 average each colour channel with the low bits dropped, any other A
// mixes each channel as the nearest integer of (S*A + D*(255-A)) / 255. For A in 1..254 the
// new alpha is the nearest integer of 255 - (255-Ad)*(255-A)/255. As 255 is odd, a quotient
// never ends in exactly one half, so adding 127 before the division rounds to the nearest.
inline uint32_t blend_over(uint32_t destination, uint32_t source) {
  const uint32_t a = source >> 24;
  if (a == 0) return destination;
  if (a == 255) return source;
  const uint32_t inverse = 255 - a;
  const uint32_t alpha = 255 - (((255 - (destination >> 24)) * inverse + 127) / 255);
  uint32_t colour;
  if (a == 127 || a == 128) {
    colour = ((destination >> 1) & 0x7F7F7Fu) + ((source >> 1) & 0x7F7F7Fu);
  } else {
    const auto mix = [&](int shift) {
      const uint32_t s = (source >> shift) & 0xFFu;
      const uint32_t d = (destination >> shift) & 0xFFu;
      return ((s * a + d * inverse + 127) / 255) << shift;
    };
    colour = mix(16) | mix(8) | mix(0);
  }
  return (alpha << 24) | colour;
}

// An inclusive pixel rectangle known to lie inside the screen.
struct PixelBox {
  int left;
  int top;
  int right;
  int bottom;
};

// Cuts the inclusive, ordered rectangle to a screen of width x height; false when nothing remains.
inline bool clip_to_screen(long long left, long long top, long long right, long long bottom, int width,
                           int height, PixelBox& box) {
  if (right < 0 || bottom < 0 || left >= width || top >= height || left > right || top > bottom)
    return false;
  box.left = static_cast<int>(left < 0 ? 0 : left);
  box.top = static_cast<int>(top < 0 ? 0 : top);
  box.right = static_cast<int>(right >= width ? width - 1 : right);
  box.bottom = static_cast<int>(bottom >= height ? height - 1 : bottom);
  return true;
}

// A corner coordinate as a whole pixel: the nearest integer, a half going to the even
// neighbour (the default rounding mode), held far beyond any screen; false for NaN.
inline bool pixel_coordinate(double value, long long& pixel) {
  if (std::isnan(value)) return false;
  constexpr double limit = 1e12;
  const double rounded = std::nearbyint(value);
  pixel = static_cast<long long>(rounded < -limit ? -limit : rounded > limit ? limit : rounded);
  return true;
}
