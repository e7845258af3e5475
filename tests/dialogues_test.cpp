// The save and load dialogues: what each answer does to the bundle name, the files, the grid,
// the selection and the pixel-word timers; the keys waiting behind F2 and F3; and the
// failures of writing and reading as the reports and the files on disk show them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "console.h"
#include "draw.h"
#include "editor_fixture.h"
#include "errors.h"
#include "image.h"
#include "keyboard.h"
#include "routines.h"
#include "step_requests.h"
#include "text_cells.h"
#include "tile_grid.h"

namespace {

const std::string cave_bundle =
    "TILEDATA_START\r\n0,1,0,1,3,2\r\nwall,wall_top,door\r\nfloor,floor,stairs\r\n";
const std::string cave_offsets =
    " 1,-1,tilefromtexture wall { file \"/tiles/wall.png\" xoffset-1 yoffset  1 }\r\n"
    " 2,-2,tilefromtexture wall_top { file \"/tiles/wall_top.png\" xoffset-2 yoffset  2 }\r\n"
    " 3,-3,tilefromtexture door { file \"/tiles/door.png\" xoffset-3 yoffset  3 }\r\n"
    " 4,-4,tilefromtexture floor { file \"/tiles/floor.png\" xoffset-4 yoffset  4 }\r\n"
    " 5,-5,tilefromtexture floor { file \"/tiles/floor.png\" xoffset-5 yoffset  5 }\r\n"
    " 6,-6,tilefromtexture stairs { file \"/tiles/stairs.png\" xoffset-6 yoffset  6 }\r\n";
// The offset file of the cave grid as the editor holds it after SetUp: X 10 + n, Y 0.
std::string edited_offsets() {
  const char* names[] = {"wall", "wall_top", "door", "floor", "floor", "stairs"};
  std::string file;
  for (int n = 1; n <= 6; ++n) {
    const std::string name = names[n - 1];
    file += " " + std::to_string(10 + n) + ", 0,tilefromtexture " + name + " { file \"/tiles/" + name +
            ".png\" xoffset-" + std::to_string(10 + n) + " yoffset  0 }\r\n";
  }
  return file;
}
const std::string left_key("\0K", 2);
const std::string f5_key("\0?", 2);

class DialogueTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    start_with_cave();
    // The line editor waits with an empty queue: typing goes on with as many keys as the
    // queue holds, and once everything is typed the window is closed.
    host->on_idle = [this] {
      if (keys.empty()) request_stop();
      for (int room = 15; room > 0 && !keys.empty(); --room) {
        inject_key(keys.front());
        keys.pop_front();
      }
    };
  }

  // The files of the cave bundle, and the editor as start-up leaves it with them, its
  // offsets edited since.
  void start_with_cave() {
    write_whole_file("tiles/cave.zelk", cave_bundle);
    write_whole_file("tiles/cave.ofst", cave_offsets);
    ed = Editor();
    ed.screen_width = 1280;
    ed.screen_height = 900;
    ed.bundle_name = "cave";
    hold_three_by_two_bundle();
    for (int n = 0; n < 6; ++n)
      set_tile_offset(ed.grid, n % 3 + 1, n / 3 + 1, 1, static_cast<int16_t>(11 + n));
    ed.scan_field = "TILEDATA_START";
    ed.cell_name = "stairs";
    ed.selected_x = 1;
    ed.selected_y = 1;
  }

  // Types the characters of the text, one key each, when the line editor waits for them.
  void type(const std::string& text) {
    for (const char c : text) keys.emplace_back(1, c);
  }

  std::vector<int16_t> offsets(int component) const {
    std::vector<int16_t> values;
    for (int y = 1; y <= ed.tiles_down; ++y)
      for (int x = 1; x <= ed.tiles_across; ++x) values.push_back(tile_offset(ed.grid, x, y, component));
    return values;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> values;
    for (int y = 1; y <= ed.tiles_down; ++y)
      for (int x = 1; x <= ed.tiles_across; ++x) values.push_back(tile_name(ed.grid, x, y));
    return values;
  }

  std::deque<std::string> keys;
};

const std::vector<std::string> cave_names = {"wall", "wall_top", "door", "floor", "floor", "stairs"};

// ---- save dialogue ----

TEST_F(DialogueTest, SaveAnswers) {
  struct Case {
    std::string typed;
    std::string bundle_name;  // afterwards
    bool saved;
  };
  const std::vector<Case> cases = {
      {"q\r", "cave", false},       {"\"q\"\r", "cave", false},
      {"\r", "cave", true},         {"\"\r", "cave", true},
      {"\"\"\r", "cave", true},     {"Q\r", "Q", true},
      {" q\r", " q", true},         {"q \r", "q ", true},
      {"\"a,b\"\r", "a,b", true},   {"a,b\r", "ab", true},  // an unquoted comma cannot be typed
      {"x\x1by\r", "x\x1by", true}, {"cave.zelk\r", "cave.zelk", true},
      {"forest\r", "forest", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + c.typed);
    write_whole_file("tiles/cave.zelk", "old bundle");
    write_whole_file("tiles/cave.ofst", "old offsets");
    ed.bundle_name = "cave";
    ed.banner_saved_timer = 0;
    type(c.typed);
    save_bundle(ed);
    EXPECT_EQ(ed.bundle_name, c.bundle_name);
    EXPECT_EQ(ed.banner_saved_timer, c.saved ? 1 : 0);
    const std::string stem = "tiles/" + c.bundle_name;
    if (c.saved) {
      EXPECT_EQ(read_whole_file(stem + ".zelk"), cave_bundle);
      EXPECT_EQ(read_whole_file(stem + ".ofst"), edited_offsets());
    }
    if (!c.saved || c.bundle_name != "cave") {
      EXPECT_EQ(read_whole_file("tiles/cave.zelk"), "old bundle");
      EXPECT_EQ(read_whole_file("tiles/cave.ofst"), "old offsets");
    }
    EXPECT_EQ(names(), cave_names);
  }
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(DialogueTest, SaveShowsItsLinesBelowTheList) {
  type("new\r");
  save_bundle(ed);
  const int below = cursor_row();  // the cursor went to the row below the answer
  const uint32_t white = 0xFFFFFFFFu;
  expect_text(below - 3, 1, "SAVE FILE  ... leave empty to keep using cave", white);
  expect_text(below - 2, 1, "(q to cancel)", white);
  expect_text(below - 1, 1, "==> new", white);
  EXPECT_TRUE(row_is_blank(below - 1, 8));
  EXPECT_EQ(cursor_column(), 1);
}

// F2 and F3 taken by the key handling: the keys waiting behind them begin the answer, and
// cursor and function keys among them are dropped.
TEST_F(DialogueTest, KeysWaitingBehindF2AndF3AreReadAndCursorKeysDropped) {
  write_picture("tiles/wall.png", 2, 2, 0xFFFFFFFFu);
  struct Case {
    std::string key;
    std::string saved_file;
  };
  const std::vector<Case> cases = {{std::string("\0<", 2), "tiles/new.zelk"},
                                   {std::string("\0=", 2), ""}};
  for (const Case& c : cases) {
    start_with_cave();
    for (const std::string& key : {c.key, std::string("n"), left_key, std::string("e"), f5_key,
                                   std::string("w"), std::string("\r")})
      inject_key(key);
    read_keys(ed);
    EXPECT_EQ(ed.bundle_name, "new");
    if (!c.saved_file.empty()) {
      EXPECT_EQ(read_whole_file(c.saved_file), cave_bundle);
    }
  }
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(DialogueTest, ANameInASubFolderWritesThereWhenItExists) {
  std::filesystem::create_directory("tiles/old");
  type("old/cave\r");
  save_bundle(ed);
  EXPECT_EQ(read_whole_file("tiles/old/cave.zelk"), cave_bundle);
  EXPECT_EQ(read_whole_file("tiles/old/cave.ofst"), edited_offsets());
  EXPECT_TRUE(host->boxes.empty());

  type("missing/cave\r");
  save_bundle(ed);
  // The open of each file, and nothing for their lines.
  const std::vector<int> expected = {76, 76};
  EXPECT_EQ(host->error_numbers(), expected);
  EXPECT_EQ(ed.bundle_name, "missing/cave");
  EXPECT_EQ(ed.banner_saved_timer, 1);
}

TEST_F(DialogueTest, AMissingTilesFolderReportsBothFilesAndSavesNothing) {
  std::filesystem::remove_all("tiles");
  type("\r");
  save_bundle(ed);
  const std::vector<int> expected = {76, 76};
  EXPECT_EQ(host->error_numbers(), expected);
  EXPECT_FALSE(std::filesystem::exists("tiles"));
}

// Root may write any file, so the bundle is kept from being written by a folder of its name.
TEST_F(DialogueTest, AnUnwritableBundleBesideAWritableOffsetFileSavesTheOffsets) {
  std::filesystem::remove("tiles/cave.zelk");
  std::filesystem::create_directory("tiles/cave.zelk");
  type("\r");
  save_bundle(ed);
  const std::vector<int> expected = {70};
  EXPECT_EQ(host->error_numbers(), expected);
  EXPECT_TRUE(std::filesystem::is_directory("tiles/cave.zelk"));
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), edited_offsets());
}

TEST_F(DialogueTest, AFullDiskDuringASaveLeavesBothOldFilesWhole) {
  // A grid whose files are far larger than the limit the child writes under.
  ed.tiles_across = 60;
  ed.tiles_down = 60;
  ed.header_field_5 = "60";
  ed.header_field_6 = "60";
  create_grid(ed.grid, 60, 60);
  for (int y = 1; y <= 60; ++y)
    for (int x = 1; x <= 60; ++x) set_tile_name(ed.grid, x, y, "a_rather_long_tile_name");
  type("\r");
  const int result = run_with_file_size_limit(8192, [&] {
    save_bundle(ed);
    int full_disk_reports = 0;
    for (const int number : host->error_numbers()) full_disk_reports += number == 75;
    return full_disk_reports >= 2 ? 0 : 1;  // each file met the full disk
  });
  EXPECT_EQ(result, 0) << "both files should meet the full disk";
  EXPECT_EQ(read_whole_file("tiles/cave.zelk"), cave_bundle);
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), cave_offsets);
}

TEST_F(DialogueTest, AStopDuringTheAnswerSavesNothing) {
  type("new");  // no Enter: the window is closed while the answer waits
  EXPECT_TRUE(runs_until_stop([&] { save_bundle(ed); }));
  EXPECT_FALSE(std::filesystem::exists("tiles/new.zelk"));
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), cave_offsets);
  EXPECT_EQ(ed.banner_saved_timer, 0);
}

// ---- load dialogue ----

TEST_F(DialogueTest, LoadAnswers) {
  write_whole_file("tiles/forest.zelk", "TILEDATA_START\r\n1,0,1,0,2,1\r\ngrass,tree\r\n");
  struct Case {
    std::string typed;
    std::string bundle_name;  // afterwards
    bool loaded;
    std::vector<std::string> names;
    std::vector<int16_t> x;
  };
  const std::vector<int16_t> edited = {11, 12, 13, 14, 15, 16};
  const std::vector<int16_t> from_file = {1, 2, 3, 4, 5, 6};
  const std::vector<Case> cases = {
      {"q\r", "cave", false, cave_names, edited},
      {"\"q\"\r", "cave", false, cave_names, edited},
      {"Q\r", "Q", false, cave_names, edited},
      {" q\r", " q", false, cave_names, edited},
      {"cave.zelk\r", "cave.zelk", false, cave_names, edited},
      {"ca\x1bve\r", "ca\x1bve", false, cave_names, edited},
      {"\r", "cave", true, cave_names, from_file},
      {"\"\r", "cave", true, cave_names, from_file},
      {"\"\"\r", "cave", true, cave_names, from_file},
      {"forest\r", "forest", true, {"grass", "tree"}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + c.typed);
    start_with_cave();
    std::filesystem::remove("tiles/forest.ofst");
    type(c.typed);
    load_bundle(ed);
    EXPECT_EQ(ed.bundle_name, c.bundle_name);
    EXPECT_EQ(ed.banner_config_load_timer, c.loaded ? 1 : 0);
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(offsets(1), c.x);
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_EQ(read_whole_file("tiles/cave.ofst"), cave_offsets);
  }
}

TEST_F(DialogueTest, LoadingABundleWithoutOffsetFileWritesOneWithZeros) {
  write_whole_file("tiles/forest.zelk", "TILEDATA_START\r\n1,0,1,0,2,1\r\ngrass,tree\r\n");
  type("forest\r");
  load_bundle(ed);
  EXPECT_EQ(ed.header_field_1, "1");
  EXPECT_EQ(read_whole_file("tiles/forest.ofst"),
            " 0, 0,tilefromtexture grass { file \"/tiles/grass.png\" xoffset 0 yoffset  0 }\r\n"
            " 0, 0,tilefromtexture tree { file \"/tiles/tree.png\" xoffset 0 yoffset  0 }\r\n");
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(DialogueTest, TheSelectionIsBroughtIntoTheNewGrid) {
  struct Case {
    int16_t x, y, new_x, new_y;
  };
  const std::vector<Case> cases = {{5, 1, 1, 1}, {2, 4, 2, 1}, {3, 2, 3, 2}, {4, 3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    ed.selected_x = c.x;
    ed.selected_y = c.y;
    type("\r");
    load_bundle(ed);
    EXPECT_EQ(ed.selected_x, c.new_x);
    EXPECT_EQ(ed.selected_y, c.new_y);
  }
}

TEST_F(DialogueTest, AShortOffsetFileReportsEachMissingFieldAndZeroesItsCells) {
  write_whole_file("tiles/cave.ofst", cave_offsets.substr(0, cave_offsets.find(" 5,")));
  type("\r");
  load_bundle(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>(6, 62));
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{-1, -2, -3, -4, 0, 0}));
}

TEST_F(DialogueTest, ABundleWithoutMarkerGivesAGridWithoutCells) {
  write_whole_file("tiles/cave.zelk", "no marker here\r\n");
  type("\r");
  load_bundle(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>(6, 62));
  EXPECT_EQ(ed.tiles_across, 0);
  EXPECT_EQ(ed.tiles_down, 0);
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), cave_offsets);  // read, with no cell to read into
  EXPECT_EQ(ed.selected_x, 1);
}

// A bundle that exists but cannot be opened (here a socket of that name) reports its open
// once and leaves everything as it was, instead of reading on the unopened file.
TEST_F(DialogueTest, ABundleThatCannotBeOpenedKeepsTheEditorAsItWas) {
  std::filesystem::remove("tiles/cave.zelk");
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder / "tiles/cave.zelk").string();
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ed.selected_x = 3;
  ed.selected_y = 2;
  type("\r");
  load_bundle(ed);
  close(socket_fd);
  EXPECT_EQ(host->error_numbers().size(), 1u);
  EXPECT_EQ(names(), cave_names);
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(ed.header_field_5, "3");
  EXPECT_EQ(ed.selected_x, 3);
  EXPECT_EQ(ed.selected_y, 2);
  EXPECT_EQ(ed.banner_config_load_timer, 1);
}

// An offset file that cannot be read (a FIFO of its name) is reported once by its open; the
// grid read from the bundle then has every offset 0, and the FIFO stays.
TEST_F(DialogueTest, AnOffsetFileThatCannotBeReadIsReportedOnceAndGivesZeroOffsets) {
  std::filesystem::remove("tiles/cave.ofst");
  ASSERT_EQ(mkfifo("tiles/cave.ofst", 0666), 0);
  type("\r");
  load_bundle(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>{68});
  EXPECT_EQ(names(), cave_names);
  EXPECT_EQ(offsets(1), std::vector<int16_t>(6, 0));
  EXPECT_EQ(offsets(2), std::vector<int16_t>(6, 0));
  EXPECT_EQ(ed.banner_config_load_timer, 1);
  struct stat status;
  ASSERT_EQ(lstat("tiles/cave.ofst", &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(DialogueTest, ALoadWhileTheWordPlaysStartsItAgain) {
  ed.banner_config_load_timer = 0.5;
  type("\r");
  load_bundle(ed);
  EXPECT_EQ(ed.banner_config_load_timer, 1);
}

TEST_F(DialogueTest, LoadShowsItsLinesBelowTheList) {
  type("q\r");
  load_bundle(ed);
  const int below = cursor_row();
  const uint32_t white = 0xFFFFFFFFu;
  expect_text(below - 3, 1, "LOAD FILE  ... leave empty to reload cave", white);
  expect_text(below - 2, 1, "(q to cancel)", white);
  expect_text(below - 1, 1, "==> q", white);
}

}  // namespace
