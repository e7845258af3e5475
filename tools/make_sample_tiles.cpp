// Build-time generator of the sample tiles: writes the PNG pictures that the sample bundles
// name into <folder>/tiles/, and the corner picture <folder>/writetile.png.
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Channels are expected in 0 to 255, since set narrows them to unsigned char.
struct Colour {
  int red, green, blue;
};

enum class Shape {
  block,    // opaque, with a dark outline and a light top band
  disc,     // an ellipse with a half-transparent rim, transparent outside
  column,   // an upright bar in the middle, transparent on both sides
  stripes,  // diagonal stripes of two shades
};

struct Picture {
  const char* name;
  int width, height;
  Colour colour;
  Shape shape;
};

// Every tile the sample bundles name, with sizes even and odd in both directions.
const Picture pictures[] = {
    {"wall", 32, 32, {120, 110, 100}, Shape::block},
    {"wall_top", 32, 16, {150, 140, 130}, Shape::block},
    {"door", 24, 40, {130, 80, 40}, Shape::block},
    {"torch", 9, 27, {230, 160, 40}, Shape::column},
    {"floor", 32, 32, {90, 90, 110}, Shape::stripes},
    {"stairs", 33, 17, {160, 160, 170}, Shape::stripes},
    {"barrel", 21, 25, {140, 90, 50}, Shape::disc},
    {"pillar", 16, 48, {180, 180, 190}, Shape::column},
    {"chest", 26, 19, {200, 150, 30}, Shape::block},
    {"skull", 11, 11, {230, 230, 210}, Shape::disc},
    {"tree", 48, 64, {40, 140, 50}, Shape::disc},
    {"bush", 31, 21, {60, 170, 70}, Shape::disc},
    {"rock", 20, 14, {130, 130, 130}, Shape::disc},
    {"flower", 9, 13, {220, 80, 160}, Shape::column},
    {"log", 40, 12, {120, 80, 40}, Shape::block},
    {"mushroom", 11, 15, {210, 50, 40}, Shape::disc},
    {"grass", 32, 32, {70, 150, 60}, Shape::stripes},
    {"stump", 25, 18, {110, 75, 45}, Shape::block},
    {"fern", 17, 30, {50, 120, 60}, Shape::column},
    {"pond", 44, 22, {50, 90, 200}, Shape::disc},
};

// Pixels are stored row by row at 4 bytes each, all zero at first, so any pixel a shape leaves
// untouched stays fully transparent.
struct Canvas {
  int width, height;
  std::vector<unsigned char> rgba;
  Canvas(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  // Nothing checks bounds here, so callers keep x and y inside the canvas.
  void set(int x, int y, Colour c, int alpha) {
    unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = static_cast<unsigned char>(c.red);
    p[1] = static_cast<unsigned char>(c.green);
    p[2] = static_cast<unsigned char>(c.blue);
    p[3] = static_cast<unsigned char>(alpha);
  }
};

// Each channel is scaled by percent and capped at 255, so 230 at 130 percent gives 299, which
// becomes 255.
Colour shade(Colour c, int percent) {
  const auto scale = [percent](int v) { return std::min(255, v * percent / 100); };
  return {scale(c.red), scale(c.green), scale(c.blue)};
}

void draw_block(Canvas& canvas, Colour c) {
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const bool edge = x == 0 || y == 0 || x == canvas.width - 1 || y == canvas.height - 1;
      // The light band covers the top quarter: with height 16, rows 1 to 3 are light, since row 0
      // is outline.
      canvas.set(x, y, edge ? shade(c, 50) : y < canvas.height / 4 ? shade(c, 130) : c, 255);
    }
}

void draw_disc(Canvas& canvas, Colour c) {
  const double rx = canvas.width / 2.0, ry = canvas.height / 2.0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      // dx and dy measure each pixel's centre from the middle in units of the half-width and
      // half-height, so d reaches 1 at the ellipse's edge.
      const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
      const double d = dx * dx + dy * dy;
      // Up to 0.75 the disc is solid, with pixels above dy = -0.3 brightened; between 0.75 and 1
      // lies the rim at alpha 128.
      if (d <= 0.75)
        canvas.set(x, y, dy < -0.3 ? shade(c, 125) : c, 255);
      else if (d <= 1.0)
        canvas.set(x, y, shade(c, 60), 128);
    }
}

void draw_column(Canvas& canvas, Colour c) {
  // With width 9, left is 2 and right is 6, so the bar is 5 pixels wide and its two outer columns
  // are darker.
  const int left = canvas.width / 4, right = canvas.width - 1 - canvas.width / 4;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = left; x <= right; ++x)
      canvas.set(x, y, x == left || x == right ? shade(c, 60) : c, 255);
}

void draw_stripes(Canvas& canvas, Colour c) {
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) canvas.set(x, y, (x + y) / 4 % 2 ? shade(c, 80) : c, 255);
}

// The corner picture: a framed panel with a row of squares that brighten to the right.
Canvas corner_picture() {
  // The 2-pixel frame inside 96 x 24 leaves room for eight 8 x 8 squares placed every 10 pixels
  // from x = 8; the last one spans 78 to 85.
  Canvas canvas(96, 24);
  const Colour frame{200, 200, 220}, panel{30, 30, 60};
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      const bool edge = x < 2 || y < 2 || x >= canvas.width - 2 || y >= canvas.height - 2;
      canvas.set(x, y, edge ? frame : panel, 255);
    }
  for (int square = 0; square < 8; ++square) {
    // Red rises from 80 to 220 and green from 120 to 225 across the eight squares.
    const Colour lit{80 + square * 20, 120 + square * 15, 255};
    for (int y = 8; y < 16; ++y)
      for (int x = 0; x < 8; ++x) canvas.set(8 + square * 10 + x, y, lit, 255);
  }
  return canvas;
}

bool write_png(const std::string& path, const Canvas& canvas) {
  const unsigned error =
      lodepng_encode32_file(path.c_str(), canvas.rgba.data(), canvas.width, canvas.height);
  if (error != 0) std::fprintf(stderr, "%s: %s\n", path.c_str(), lodepng_error_text(error));
  return error == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // The folders are made before any file is written into them.
  std::filesystem::create_directories(folder + "/tiles");
  bool written = write_png(folder + "/writetile.png", corner_picture());
  for (const Picture& picture : pictures) {
    Canvas canvas(picture.width, picture.height);
    switch (picture.shape) {
      case Shape::block: draw_block(canvas, picture.colour); break;
      case Shape::disc: draw_disc(canvas, picture.colour); break;
      case Shape::column: draw_column(canvas, picture.colour); break;
      case Shape::stripes: draw_stripes(canvas, picture.colour); break;
    }
    // write_png comes before the && so every picture is still tried after an earlier failure.
    written = write_png(folder + "/tiles/" + picture.name + ".png", canvas) && written;
  }
  // The exit status is 1 if any picture failed to write.
  return written ? 0 : 1;
}
