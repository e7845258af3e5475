// The bundle list: which names are listed, where the heading, the names and the cursor stand,
// names in print zones eleven to a row, a missing tiles folder, and a second listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "routines.h"
#include "text_cells.h"

namespace {

class BundleListTest : public EditorFixture {
 protected:
  // The text of length characters from (row, column), read back from the glyphs on screen.
  static std::string text_at(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      int code = 0;
      while (code < 256 && !cell_shows(row, column + i, static_cast<unsigned char>(code), opaque_white))
        ++code;
      text += code < 256 ? static_cast<char>(code) : '?';
    }
    return text;
  }
};

TEST_F(BundleListTest, ListsEveryFileWhoseNameHoldsTheExtension) {
  struct Case {
    std::string name;
    bool listed;
  };
  const std::vector<Case> cases = {
      {"grass.zelk", true}, {"a.zelk.bak", true},  {"x.zelkx", true},    {".zelk", true},
      {"B.ZELK", false},    {"grass.ofst", false}, {"grass.png", false}, {"grass.zel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("tiles");
    std::filesystem::create_directory("tiles");
    write_whole_file("tiles/" + c.name, "");
    clear_screen();
    list_bundle_files(ed);
    expect_text(10, 1, "FILES", opaque_white);
    EXPECT_TRUE(row_is_blank(11));
    EXPECT_TRUE(row_is_blank(12));
    if (c.listed) {
      expect_text(13, 1, c.name, opaque_white);
      EXPECT_TRUE(row_is_blank(13, static_cast<int>(c.name.size()) + 1, 14));  // up to the next zone
      EXPECT_TRUE(row_is_blank(13, 15));
      EXPECT_EQ(cursor_row(), 14);
    } else {
      EXPECT_TRUE(row_is_blank(13));
      EXPECT_EQ(cursor_row(), 14);  // the caller's prompt follows on row 14
    }
    EXPECT_EQ(cursor_column(), 1);
  }
}

TEST_F(BundleListTest, NeverListsASubFolder) {
  std::filesystem::create_directory("tiles/dir.zelk");
  list_bundle_files(ed);
  EXPECT_TRUE(row_is_blank(13));
  EXPECT_EQ(cursor_row(), 14);
  EXPECT_EQ(ed.folder_list.size(), 4u);  // index 0, ".", ".." and the sub-folder
}

TEST_F(BundleListTest, AMissingTilesFolderShowsTheHeadingAlone) {
  std::filesystem::remove("tiles");
  list_bundle_files(ed);
  expect_text(10, 1, "FILES", opaque_white);
  EXPECT_EQ(cursor_row(), 14);
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(BundleListTest, ElevenNamesFillARowAndTheTwelfthStartsTheNext) {
  std::set<std::string> names;
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "set" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zelk";
    names.insert(name);
    write_whole_file("tiles/" + name, "");
  }
  write_whole_file("tiles/set01.ofst", "");
  list_bundle_files(ed);
  // The names come in the system's order: every zone start of row 13, then row 14's first,
  // shows one of them, and together they show each once.
  std::set<std::string> shown;
  for (int zone = 0; zone < 11; ++zone) shown.insert(text_at(13, 1 + 14 * zone, 10));
  shown.insert(text_at(14, 1, 10));
  EXPECT_EQ(shown, names);
  EXPECT_TRUE(row_is_blank(14, 11));
  EXPECT_EQ(cursor_row(), 15);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(BundleListTest, ElevenNamesFillTheRowAndTheListEndsRightBelowIt) {
  for (int i = 1; i <= 11; ++i)
    write_whole_file("tiles/set" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zelk", "");
  list_bundle_files(ed);
  EXPECT_TRUE(row_is_blank(13, 151));
  EXPECT_EQ(cursor_row(), 14);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(BundleListTest, ASecondListingShowsTheSameNames) {
  write_whole_file("tiles/cave.zelk", "");
  write_whole_file("tiles/wood.zelk", "");
  list_bundle_files(ed);
  const std::vector<std::string> first = ed.file_list;
  clear_screen();
  list_bundle_files(ed);
  EXPECT_EQ(ed.file_list, first);
  EXPECT_EQ(ed.file_list.size(), 3u);
  EXPECT_EQ(ed.file_list[0], "");
  EXPECT_EQ(cursor_row(), 14);
}

TEST_F(BundleListTest, LeavesTheColourWhite) {
  set_color(0xFF00FF00u);
  write_whole_file("tiles/cave.zelk", "");
  list_bundle_files(ed);
  print_string("x", false);
  EXPECT_TRUE(cell_shows(14, 1, 'x', opaque_white));
}

}  // namespace
