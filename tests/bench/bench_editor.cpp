// Set-up shared by the benchmarks.
#include "bench_editor.h"

#include <lodepng.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "display.h"
#include "image.h"
#include "routines.h"
#include "tile_grid.h"

namespace {

// Set by both entry functions; once true, enter_bench_folder returns at once, so a process started
// inside the folder neither makes another folder nor registers its removal.
bool folder_entered = false;
// mkdtemp replaces the trailing XXXXXX in this array in place, so after entry it holds the real
// path that remove_bench_folder uses; it must stay a writable array.
char bench_folder[] = "/tmp/tarnwick-bench-XXXXXX";

// The large bundles take hundreds of megabytes: the folder goes when the benchmarks end.
void remove_bench_folder() {
  // The error_code overload keeps a failed removal at exit from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(bench_folder, ignored);
}

}  // namespace

void stay_in_bench_folder() { folder_entered = true; }

void enter_bench_folder() {
  if (folder_entered) return;
  folder_entered = true;
  // Any failure aborts, because everything after this step writes relative paths into the current
  // folder.
  if (mkdtemp(bench_folder) == nullptr || chdir(bench_folder) != 0) std::abort();
  std::atexit(remove_bench_folder);
  std::filesystem::create_directory("tiles");
  write_test_picture("tiles/tile.png", 64, 64);
  write_test_picture("writetile.png", 40, 24);
}

void write_test_picture(const std::string& path, int width, int height) {
  // Four bytes per pixel, widened to size_t before multiplying so large sizes cannot overflow int.
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The cast wraps modulo 256: x = 70 gives 280, stored as 24.
      p[0] = static_cast<unsigned char>(x * 4);
      p[1] = static_cast<unsigned char>(y * 4);
      p[2] = 128;
      // Pixels where x + y is a multiple of five, about one in five, are half transparent.
      p[3] = ((x + y) % 5 == 0) ? 128 : 255;  // some translucent pixels to blend
    }
  if (lodepng_encode32_file(path.c_str(), rgba.data(), width, height) != 0) std::abort();
}

TestHost& set_up_editor(Editor& ed) {
  enter_bench_folder();
  TestHost& h = install_test_host();
  ed.screen_width = 1280;
  ed.screen_height = 900;
  set_screen(new_image(ed.screen_width, ed.screen_height, 32));
  ed.bundle_name = "bench";
  ed.header_field_5 = "1";
  ed.header_field_6 = "1";
  ed.tiles_across = 1;
  ed.tiles_down = 1;
  create_grid(ed.grid, 1, 1);
  set_tile_name(ed.grid, 1, 1, "tile");
  ed.selected_x = 1;
  ed.selected_y = 1;
  fill_bit_pictures(ed);
  load_corner_picture(ed);
  load_selected_tile(ed);
  display_frame();  // as the first pass does: the automatic display ends
  return h;
}

void write_large_bundle(const std::string& name, int across, int down) {
  FILE* bundle = std::fopen(("tiles/" + name + ".zelk").c_str(), "wb");
  FILE* offsets = std::fopen(("tiles/" + name + ".ofst").c_str(), "wb");
  if (bundle == nullptr || offsets == nullptr) std::abort();
  // A header line, then one line per row of names.
  std::fprintf(bundle, "TILEDATA_START\r\n0,0,0,0,%d,%d\r\n", across, down);
  int n = 0;
  for (int y = 1; y <= down; ++y) {
    for (int x = 1; x <= across; ++x, ++n) {
      // Cells are numbered row by row from 0: with across = 3, row 2 column 1 is tile3.
      std::fprintf(bundle, x == 1 ? "tile%d" : ",tile%d", n);
      // Offsets cycle: n = 123 gives 23 and 23.
      std::fprintf(
          offsets,
          " %d,-%d,tilefromtexture tile%d { file \"/tiles/tile%d.png\" xoffset-%d yoffset  %d }\r\n",
          n % 100, n % 50, n, n, n % 100, n % 50);
    }
    std::fprintf(bundle, "\r\n");
  }
  std::fclose(bundle);
  std::fclose(offsets);
}
