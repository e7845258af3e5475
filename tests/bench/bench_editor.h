// A headless editor ready to run passes, in a temporary folder of its own with a tiles/
// folder, a 64 x 64 tile picture and a corner picture.
#pragma once

#include <string>

#include "editor_state.h"
#include "test_host.h"

// Makes the temporary folder current and writes the pictures (once per process); the folder
// is removed when the process ends.
void enter_bench_folder();
// For a process started inside the folder by the benchmarks: the current folder serves, and
// it is left for the process that made it to remove.
void stay_in_bench_folder();
// Writes a picture of width x height pixels in a pattern of colours.
void write_test_picture(const std::string& path, int width, int height);
// An editor whose screen, grid of one cell, tile and corner picture are set up as after
// start-up, with the test host installed.
TestHost& set_up_editor(Editor& ed);
// Writes a bundle of across x down cells named tile0, tile1, ... with its offset file.
void write_large_bundle(const std::string& name, int across, int down);
