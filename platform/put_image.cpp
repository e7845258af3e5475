// Drawing a whole picture stretched into a rectangle of the screen: each axis is sampled on
// its own through a table of source indices built once per call, then every sampled pixel
// is blended with its own alpha.
#include <cmath>
#include <vector>

#include "display.h"
#include "draw.h"
#include "errors.h"
#include "image.h"
#include "pixel_rules.h"

namespace {

// One axis of the rectangle as given: from the first corner to the second, both included.
// An axis given high to low runs backwards over the screen, which draws it mirrored.
struct Axis {
  long long first;
  long long last;
  long long length() const { return (last >= first ? last - first : first - last) + 1; }
  long long low() const { return first <= last ? first : last; }
  long long high() const { return first <= last ? last : first; }
  // The screen pixel of destination pixel k, counted from the first corner.
  long long pixel(long long k) const { return first <= last ? first + k : first - k; }
  // The destination pixel counted from the first corner that lands on screen pixel p.
  long long step_of(long long p) const { return first <= last ? p - first : first - p; }
};

// Tables grow to the widest span met and are then reused, so a pass allocates nothing. Only the
// logic thread draws.
std::vector<int> column_sources;
std::vector<int> row_sources;

// A position this far past the first corner is reached by one multiplication rather than by
// adding the step pixel by pixel, so that a rectangle reaching far off the screen costs no more
// than one on it; no rectangle of a real picture on a real screen comes near it.
constexpr long long longest_walk = 1LL << 24;

// Fills table[p - visible_low] with the source index for every screen pixel p from visible_low
// to visible_high: source index k for a rectangle of the picture's own size, otherwise the
// nearest integer of a position that starts just inside the first source pixel's left edge and
// is advanced by one step per destination pixel until it stands just inside the last one's right.
void build_sources(std::vector<int>& table, const Axis& axis, int size, bool one_to_one,
                   long long visible_low, long long visible_high) {
  const long long count = visible_high - visible_low + 1;
  if (static_cast<long long>(table.size()) < count) table.resize(count);
  const long long k_a = axis.step_of(visible_low);
  const long long k_b = axis.step_of(visible_high);
  const long long k_first = k_a < k_b ? k_a : k_b;
  const long long k_last = k_a < k_b ? k_b : k_a;
  if (one_to_one) {
    for (long long k = k_first; k <= k_last; ++k)
      table[axis.pixel(k) - visible_low] = static_cast<int>(k);
    return;
  }
  const double start = -0.499999;
  const double end = (size - 1) + 0.499999;
  const long long length = axis.length();
  const double step = length == 1 ? 0.0 : (end - start) / static_cast<double>(length - 1);
  long long k = 0;
  double position = start;
  if (k_first > longest_walk) {
    k = k_first;
    position = start + static_cast<double>(k) * step;
  }
  for (; k <= k_last; ++k, position += step) {
    if (k < k_first) continue;
    const double index = std::nearbyint(position);
    table[axis.pixel(k) - visible_low] = index < 0          ? 0
                                         : index > size - 1 ? size - 1
                                                            : static_cast<int>(index);
  }
}

bool rounded_axis(double first, double last, Axis& axis) {
  return pixel_coordinate(static_cast<float>(first), axis.first) &&
         pixel_coordinate(static_cast<float>(last), axis.last);
}

}  // namespace

void put_image(double x1, double y1, double x2, double y2, int16_t handle) {
  if (error_pending()) return;
  const Image* picture = image_of(handle);
  if (picture == nullptr) {
    raise_error(error_invalid_handle);
    return;
  }
  Image* screen = screen_image();
  if (screen == nullptr || picture->width <= 0 || picture->height <= 0) return;
  Axis across, down;
  if (!rounded_axis(x1, x2, across) || !rounded_axis(y1, y2, down)) return;
  PixelBox box;
  if (!clip_to_screen(across.low(), down.low(), across.high(), down.high(), screen->width,
                      screen->height, box))
    return;
  note_screen_changed();
  const bool one_to_one = across.length() == picture->width && down.length() == picture->height;
  build_sources(column_sources, across, picture->width, one_to_one, box.left, box.right);
  build_sources(row_sources, down, picture->height, one_to_one, box.top, box.bottom);
  const int* columns = column_sources.data();
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint32_t* source =
        picture->pixels.data() + static_cast<std::size_t>(row_sources[y - box.top]) * picture->width;
    uint32_t* row = screen->pixels.data() + static_cast<std::size_t>(y) * screen->width + box.left;
    const int span = box.right - box.left + 1;
    for (int i = 0; i < span; ++i) row[i] = blend_over(row[i], source[columns[i]]);
  }
}
