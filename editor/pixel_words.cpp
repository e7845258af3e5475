// The pixel words that acknowledge a save (SAVED!) and a load (Config over Load): the bit
// pictures filled from the built-in table at start-up, and the per-pass animation that grows
// a word from a single point, swings it round a point left of the screen's centre and fades it.
#include <cstdint>

#include "bit_table.h"
#include "draw.h"
#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"

#define STEP_BASE 19000

namespace {

constexpr double timer_step = 0.0001;
constexpr double cell_growth = 0.008;
constexpr double alpha_fade = 0.15;

// What tells the two animations apart: their timers, picture, motion and colours.
struct PixelWord {
  double Editor::*timer;
  double Editor::*other_timer;
  BitPicture Editor::*picture;
  int16_t (*swing)(double alpha);
  double (*top)(double alpha, double cell_size, double screen_height);
  uint32_t (*colour)(int row, double alpha);
};

int rounded(double value) { return static_cast<int>(round_half_even(value)); }

// The saved word runs clockwise round an ellipse of 300 x 200 pixels, reddening as it fades.
const PixelWord saved_word = {
    &Editor::banner_saved_timer,
    &Editor::banner_config_load_timer,
    &Editor::banner_saved,
    [](double alpha) { return wrap16(round_single(300 * cosine(alpha / 50))); },
    [](double alpha, double cell_size, double height) {
      return sine(alpha / 50) * 200 + height / 2 - cell_size;
    },
    [](int row, double alpha) {
      return rgba_color(rounded(256 - alpha), 255 - row, 255 - 2 * row, rounded(alpha));
    },
};

// The load word runs counter-clockwise round a circle of radius 100, its blue always full.
const PixelWord config_load_word = {
    &Editor::banner_config_load_timer,
    &Editor::banner_saved_timer,
    &Editor::banner_config_load,
    [](double alpha) { return wrap16(round_single(100 * sine(alpha / 20))); },
    [](double alpha, double cell_size, double height) {
      return cosine(alpha / 20) * 100 + height / 2 - cell_size;
    },
    [](int row, double alpha) {
      return rgba_color(255 - 2 * row, 255 - 3 * row, rounded(512 - alpha), rounded(alpha));
    },
};

// One pass of one word's animation: nothing while its timer is not above 0; a timer of
// exactly 1 starts the word afresh and stops the other one.
void animate(Editor& ed, const PixelWord& word) {
  double& timer = ed.*word.timer;
  if (STEP_TEST(timer <= 0)) return;
  STEP(if (timer == 1) {
    ed.anim_alpha = 255;
    ed.anim_cell_size = 0;
    ed.*word.other_timer = 0;
  });
  int16_t anim_swing = 0;
  double anim_top = 0;
  const double width = ed.screen_width;
  STEP(anim_swing = word.swing(ed.anim_alpha));
  STEP(anim_top = word.top(ed.anim_alpha, ed.anim_cell_size, ed.screen_height));
  STEP(timer -= timer_step);
  STEP(ed.anim_cell_size += cell_growth);
  STEP(ed.anim_alpha -= alpha_fade);
  const BitPicture& picture = ed.*word.picture;
  const double size = ed.anim_cell_size;
  for (int16_t bit_column = 1; bit_column <= bit_columns; ++bit_column) {
    for (int16_t bit_row = 1; bit_row <= bit_rows; ++bit_row) {
      STEP(if (picture[bit_column][bit_row] == 1) {
        const double left = width / 3 - anim_swing + size * bit_column;
        draw_line_box(static_cast<float>(left), static_cast<float>(anim_top + size * bit_row),
                      static_cast<float>(left + size),
                      static_cast<float>(anim_top + (size + size * bit_row)),
                      word.colour(bit_row, ed.anim_alpha));
      });
    }
  }
}

}  // namespace

void fill_bit_pictures(Editor& ed) {
  for (int n = 0; n < bit_table_size; ++n) {
    BitPicture& picture = n < bit_picture_values ? ed.banner_saved : ed.banner_config_load;
    const BitCell cell = bit_cell(n % bit_picture_values);
    STEP(picture[cell.column][cell.row] = bit_table[n]);
  }
}

void draw_pixel_words(Editor& ed) {
  animate(ed, saved_word);
  animate(ed, config_load_word);
}
