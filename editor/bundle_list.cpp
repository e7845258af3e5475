// The bundle list: the tiles folder listed afresh and every file whose name holds ".zelk"
// printed in print zones under the heading "FILES", before each prompt for a bundle name.
#include <string>

#include "bundle_paths.h"
#include "console.h"
#include "draw.h"
#include "folder_listing.h"
#include "numbers.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"

#define STEP_BASE 12000

void list_bundle_files(Editor& ed) {
  STEP(set_color(rgba_color(255, 255, 255, 255)));
  STEP(locate_cursor(10));
  // Both lists start empty, so nothing of an earlier listing remains.
  STEP(ed.folder_list.assign(1, std::string()));
  STEP(ed.file_list.assign(1, std::string()));
  STEP(list_folder(current_folder() + "/" + tiles_folder, ed.folder_list, ed.file_list));
  STEP(print_line("FILES"));
  STEP(print_line(""));
  STEP(print_line(""));
  const int32_t file_count = static_cast<int32_t>(ed.file_list.size()) - 1;
  for (int32_t list_index = 1; list_index <= file_count; ++list_index) {
    const std::string& name = ed.file_list[list_index];
    int match_position = 0;
    STEP(match_position = instr_position(name, bundle_extension));
    if (STEP_TEST(match_position > 0)) {
      STEP(wrap_before_print(name); print_string(name, false); print_tab_zone());
    }
  }
  STEP(print_line(""));
}
