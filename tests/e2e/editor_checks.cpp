// Shared checks of the tool's end-to-end tests.
#include "editor_checks.h"

#include <lodepng.h>

#include <cstdlib>
#include <vector>

#include "font.h"

namespace e2e {

std::string png(unsigned width, unsigned height, uint32_t colour) {
  std::vector<unsigned char> rgba;
  // Each pixel is packed as R, G, B, A with opaque alpha, and the top byte of colour is dropped:
  // 0x00FF00 gives 0, 255, 0, 255 for every pixel.
  for (unsigned i = 0; i < width * height; ++i)
    rgba.insert(rgba.end(),
                {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                 static_cast<unsigned char>(colour), 255});
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  lodepng_encode32(&bytes, &size, rgba.data(), width, height);
  // The encoder hands back its own buffer, so the bytes are copied into the string before
  // std::free releases it.
  std::string file(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return file;
}

bool shows(const Screenshot& s, int row, int column, const std::string& text) {
  // Only a 1280 x 900 window counts, a grid of 160 columns by 56 rows of 8 x 16 cells.
  if (s.width != 1280 || s.height != 900) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool set = font_8x16[static_cast<unsigned char>(text[i])][y] & (0x80 >> x);
        // Cells count from 1. For row 14, column 1, the glyph of text[i] starts at pixel (8i,
        // 208).
        const uint32_t p = s.at((column - 1 + static_cast<int>(i)) * 8 + x, (row - 1) * 16 + y);
        // Any nonzero pixel counts as lit, so glyphs of any colour match.
        if (set != (p != 0)) return false;
      }
  return true;
}

bool wait_for_text(const ProgramRun& run, unsigned long window, int row, int column,
                   const std::string& text) {
  Screenshot last;
  return run.wait_for_screen(
      window, [&](const Screenshot& s) { return shows(s, row, column, text); }, last);
}

bool wait_for_row_text(const ProgramRun& run, unsigned long window, const std::string& text) {
  Screenshot last;
  return run.wait_for_screen(
      window,
      [&](const Screenshot& s) {
        for (int row = 1; row <= 55; ++row)
          if (shows(s, row, 1, text)) return true;
        return false;
      },
      last);
}

bool wait_for_dialogue(const ProgramRun& run, unsigned long window, const std::string& message) {
  Screenshot last;
  return run.wait_for_screen(
      window,
      [&](const Screenshot& s) {
        // The last tried row is 53, so the message and the two rows below it all fit within row
        // 55.
        for (int row = 10; row + 2 <= 55; ++row)
          if (shows(s, row, 1, message) && shows(s, row + 1, 1, "(q to cancel)") &&
              shows(s, row + 2, 1, "==> "))
            return true;
        return false;
      },
      last);
}

// No output from the search for a window titled from "Unhandled Error" on means no box.
bool no_error_box() { return run_tool({"xdotool", "search", "--name", "^Unhandled Error"}).empty(); }

}  // namespace e2e
