// Fuzzes the reading of a whole tile bundle, header and grid, from arbitrary bytes. The grid
// must match the header's counts, and no cell outside it is ever touched (the sanitizers
// catch a touch outside the tables).
#include <cstdlib>

#include "editor_state.h"
#include "fuzz_support.h"
#include "routines.h"
#include "text_file.h"

namespace {
// Grids beyond this many cells only cost memory; the parsing is the same.
constexpr long long largest_fuzzed_grid = 1 << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_fuzz_folder();
  start_fuzz_run();
  write_bytes("tiles/fuzzed.zelk", data, size);
  Editor ed;
  ed.bundle_name = "fuzzed";
  read_bundle_header(ed);
  if (ed.tiles_across < 0 || ed.tiles_down < 0) std::abort();
  if (static_cast<long long>(ed.tiles_across) * ed.tiles_down > largest_fuzzed_grid) {
    close_file();
    return 0;
  }
  read_tile_grid(ed);
  const std::size_t cells = static_cast<std::size_t>(ed.tiles_across + 1) * (ed.tiles_down + 1);
  if (ed.grid.names.size() != cells || ed.grid.offsets.size() != cells) std::abort();
  if (file_is_open()) std::abort();
  return 0;
}
