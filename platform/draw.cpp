// Colours, the blending rule and filled boxes.
#include "draw.h"

#include <algorithm>

#include "display.h"
#include "errors.h"
#include "image.h"
#include "pixel_rules.h"

namespace {

// Out-of-range components saturate, so 300 gives 255 and -4 gives 0.
uint32_t clamp_component(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

// Every pixel of the box blended with one colour: replaced when it is opaque, mixed otherwise.
void fill_box(Image& screen, const PixelBox& box, uint32_t colour) {
  // Only alpha 255 lets a row be filled directly; any lower alpha goes through blend_over pixel by
  // pixel.
  const bool opaque = (colour >> 24) == 255;
  for (int y = box.top; y <= box.bottom; ++y) {
    // The clipped box is inclusive and on the screen, so row + right + 1 ends no later than the
    // row's end.
    uint32_t* row = screen.pixels.data() + static_cast<std::size_t>(y) * screen.width;
    if (opaque)
      std::fill(row + box.left, row + box.right + 1, colour);
    else
      for (int x = box.left; x <= box.right; ++x) row[x] = blend_over(row[x], colour);
  }
}

}  // namespace

// For example, (255, 128, 0, 300) clamps alpha to 255 and packs to 0xFFFF8000.
uint32_t rgba_color(int red, int green, int blue, int alpha) {
  return clamp_component(alpha) << 24 | clamp_component(red) << 16 | clamp_component(green) << 8 |
         clamp_component(blue);
}

uint32_t blend_pixel(uint32_t destination, uint32_t source) { return blend_over(destination, source); }

void draw_line_box(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (error_pending()) return;
  Image* screen = screen_image();
  // A colour with alpha 0 would leave every pixel as it is, so it returns before the screen is
  // marked changed.
  if (screen == nullptr || (colour >> 24) == 0) return;
  long long left, top, right, bottom;
  if (!pixel_coordinate(x1, left) || !pixel_coordinate(y1, top) || !pixel_coordinate(x2, right) ||
      !pixel_coordinate(y2, bottom))
    return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  PixelBox box;
  if (!clip_to_screen(left, top, right, bottom, screen->width, screen->height, box)) return;
  note_screen_changed();
  fill_box(*screen, box, colour);
}
