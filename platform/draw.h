// Drawing on the screen: colours, the blending rule, filled boxes and scaled pictures.
#pragma once

#include <cstdint>

// A colour value 0xAARRGGBB, each component clamped to 0..255.
uint32_t rgba_color(int red, int green, int blue, int alpha);
// Source over destination by the source's alpha (0 keeps, 255 replaces, 127/128 average).
uint32_t blend_pixel(uint32_t destination, uint32_t source);

// A filled box between two corners, both included, rounded half to even, clipped, blended.
void draw_line_box(float x1, float y1, float x2, float y2, uint32_t colour);
// The whole picture stretched into the rectangle between two corners (mirrored when given
// high to low), clipped to the screen, each pixel blended; 258 for a handle that names none.
void put_image(double x1, double y1, double x2, double y2, int16_t handle);
