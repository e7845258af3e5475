// The frame of one pass: the pulse that makes the guides and the corner picture breathe,
// and the layers drawn on the cleared screen (tile, guide lines, pixel words, corner picture).
#include <cstdint>

#include "draw.h"
#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"

#define STEP_BASE 14000

namespace {

constexpr double pulse_step = 0.005;
constexpr double fade_step = 0.4;
constexpr double fade_hidden = 128;
constexpr double guide_alpha = 50;
constexpr double guide_swing = 20;

// Moves a fade one step toward 0 (shown) or 128 (hidden), resting at the limit.
void move_fade(double& fade, bool shown) {
  if (shown) {
    fade = fade - fade_step;
    if (fade < 0) fade = 0;
  } else {
    fade = fade + fade_step;
    if (fade > fade_hidden) fade = fade_hidden;
  }
}

// A guide's alpha: the breathing base less its fades; below 0 it draws nothing.
int guide_alpha_less(double pulse, int fades) {
  return static_cast<int>(round_half_even(guide_alpha + guide_swing * pulse - fades));
}

}  // namespace

void pulse_tick(Editor& ed) {
  STEP(ed.pulse_phase = ed.pulse_phase + pulse_step);
  STEP(ed.pulse = sine(ed.pulse_phase));
}

void draw_frame_overlay(Editor& ed) {
  const double p = ed.pulse;
  const double width = ed.screen_width;
  const double height = ed.screen_height;
  const double baseline = height / 1.5;
  int16_t centre_rounded = 0, baseline_rounded = 0, horizontal_rounded = 0;

  STEP(move_fade(ed.guide_fade_centre, ed.align_mode <= align_bottom));
  STEP(centre_rounded = static_cast<int16_t>(round_single(ed.guide_fade_centre)));
  STEP(move_fade(ed.guide_fade_baseline, ed.align_mode == align_bottom));
  STEP(baseline_rounded = static_cast<int16_t>(round_single(ed.guide_fade_baseline)));
  STEP(move_fade(ed.guide_fade_horizontal, ed.align_mode == align_middle));
  STEP(horizontal_rounded = static_cast<int16_t>(round_single(ed.guide_fade_horizontal)));

  const auto& rect = ed.tile_rect;
  STEP(put_image(rect.left + 1, rect.top + 1, rect.right, rect.bottom, ed.tile_image));
  if (STEP_TEST(ed.align_mode == align_bottom))
    STEP(draw_line_box(0, baseline + 1, width, baseline,
                       rgba_color(100, 100, 255, guide_alpha_less(p, baseline_rounded))));
  STEP(draw_line_box(
      0, height / 2 + 1, width, height / 2 + 2,
      rgba_color(255, 255, 255, guide_alpha_less(p, centre_rounded + horizontal_rounded))));
  STEP(draw_line_box(width / 2, 0, width / 2 + 1, height,
                     rgba_color(255, 255, 255, guide_alpha_less(p, centre_rounded))));

  draw_pixel_words(ed);

  STEP(put_image(10 * p + 20, (ed.screen_height - 100) - 5 * p, 1.5 * ed.corner_width + 20 * p + 20,
                 (ed.screen_height - 70 + ed.corner_height) + 5 * p, ed.corner_image));
}
