// The routines of the editor. Each works on the editor's state and returns to the step
// after its call; together they are start-up, the editing loop and everything it calls.
#pragma once

#include "editor_state.h"

// Start-up and the editing loop.
void start_editor(Editor& ed);
void choose_bundle(Editor& ed);
void load_corner_picture(Editor& ed);
[[noreturn]] void main_loop(Editor& ed);
// One pass of the editing loop (the loop runs these without end).
void run_pass(Editor& ed);

// The tile bundle file.
void read_bundle_header(Editor& ed);
void read_tile_grid(Editor& ed);
void write_bundle(Editor& ed);

// The bundle list printed before every prompt for a bundle name.
void list_bundle_files(Editor& ed);

// The selected tile's picture and placement.
void load_selected_tile(Editor& ed);

// The frame of a pass.
void pulse_tick(Editor& ed);
void draw_frame_overlay(Editor& ed);

// Keyboard and mouse.
void read_keys(Editor& ed);
void read_mouse(Editor& ed);

// The status panel of a pass without a key.
void draw_status_panel(Editor& ed);

// The offset file.
void save_offsets(Editor& ed);
void load_offsets(Editor& ed);

// The save (F2) and load (F3) dialogues.
void save_bundle(Editor& ed);
void load_bundle(Editor& ed);

// The pixel words.
void fill_bit_pictures(Editor& ed);
void draw_pixel_words(Editor& ed);
