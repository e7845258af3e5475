// Build-time generator of the console font table: reads a gzip-compressed PSF font of
// 8 x 16 glyphs (PSF1 or PSF2) and writes its first 256 glyphs as a C++ table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int glyph_count = 256;
constexpr int glyph_rows = 16;

struct Glyphs {
  std::vector<unsigned char> data;  // glyph_count x glyph_rows bytes, row 0 first
  std::string error;
};

std::vector<unsigned char> read_gzip_file(const char* path) {
  std::vector<unsigned char> bytes;
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return bytes;
  unsigned char buffer[4096];
  int count;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + count);
  gzclose(file);
  return bytes;
}

uint32_t little_endian_32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Finds where the glyphs start and checks that 256 glyphs of one byte by 16 rows follow.
Glyphs take_glyphs(const std::vector<unsigned char>& font) {
  std::size_t offset = 0;
  std::size_t glyphs_in_font = 0;
  std::size_t bytes_per_glyph = 0;
  std::size_t height = 0;
  std::size_t width = 8;
  if (font.size() >= 4 && font[0] == 0x36 && font[1] == 0x04) {
    offset = 4;
    glyphs_in_font = (font[2] & 0x01) ? 512 : 256;
    bytes_per_glyph = height = font[3];
  } else if (font.size() >= 32 && little_endian_32(font, 0) == 0x864ab572u) {
    offset = little_endian_32(font, 8);
    glyphs_in_font = little_endian_32(font, 16);
    bytes_per_glyph = little_endian_32(font, 20);
    height = little_endian_32(font, 24);
    width = little_endian_32(font, 28);
  } else {
    return {{}, "not a PSF font"};
  }
  if (width != 8 || height != glyph_rows || bytes_per_glyph != glyph_rows)
    return {{}, "glyphs are not 8 x 16"};
  if (glyphs_in_font < glyph_count) return {{}, "fewer than 256 glyphs"};
  const std::size_t size = static_cast<std::size_t>(glyph_count) * glyph_rows;
  if (font.size() < offset + size) return {{}, "font file is cut short"};
  return {std::vector<unsigned char>(font.begin() + offset, font.begin() + offset + size), {}};
}

bool write_table(const char* path, const std::vector<unsigned char>& glyphs) {
  std::ofstream out(path, std::ios::binary);
  out << "// Generated at build time from the system's console font; do not edit.\n"
         "#include \"font.h\"\n\n"
         "const unsigned char font_8x16[256][16] = {\n";
  for (int g = 0; g < glyph_count; ++g) {
    out << "  {";
    for (int r = 0; r < glyph_rows; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", glyphs[g * glyph_rows + r]);
      out << hex << (r + 1 < glyph_rows ? ", " : "");
    }
    out << "},\n";
  }
  out << "};\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_font_table FONT.psf.gz OUTPUT.cpp\n");
    return 2;
  }
  const std::vector<unsigned char> font = read_gzip_file(argv[1]);
  if (font.empty()) {
    std::fprintf(stderr, "make_font_table: cannot read %s\n", argv[1]);
    return 1;
  }
  const Glyphs glyphs = take_glyphs(font);
  if (!glyphs.error.empty()) {
    std::fprintf(stderr, "make_font_table: %s: %s\n", argv[1], glyphs.error.c_str());
    return 1;
  }
  if (!write_table(argv[2], glyphs.data)) {
    std::fprintf(stderr, "make_font_table: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
