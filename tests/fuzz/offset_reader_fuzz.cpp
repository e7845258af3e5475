// Fuzzes the reading of an offset file into a grid whose size the first two bytes choose.
#include <cstdlib>

#include "editor_state.h"
#include "fuzz_support.h"
#include "routines.h"
#include "text_file.h"
#include "tile_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  enter_fuzz_folder();
  start_fuzz_run();
  Editor ed;
  ed.bundle_name = "fuzzed";
  ed.tiles_across = static_cast<int16_t>(data[0] % 8);
  ed.tiles_down = static_cast<int16_t>(data[1] % 8);
  create_grid(ed.grid, ed.tiles_across, ed.tiles_down);
  write_bytes("tiles/fuzzed.ofst", data + 2, size - 2);
  load_offsets(ed);
  for (const auto& offset : ed.grid.offsets)
    if (offset[0] != 0) std::abort();  // component 0 is never written
  if (file_is_open()) std::abort();
  return 0;
}
