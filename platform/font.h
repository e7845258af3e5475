// The built-in 256-glyph bitmap font in code page 437 order: 8 x 16 pixels per glyph,
// row 0 first, bit 7 of each row byte the leftmost pixel. The table is generated at build time.
#pragma once

extern const unsigned char font_8x16[256][16];
