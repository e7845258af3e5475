// The tile bundle file: the three-by-two bundle written byte for byte and read back both ways,
// the reading rules for markers, headers, counts, names and byte 26, a bundle that exists
// but cannot be read, the grid's access rule and the failures of writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "routines.h"
#include "step_scheduler.h"
#include "text_file.h"

// STEP, used in the access-rule test, comes from an included header; this value is defined ahead
// of every use.
#define STEP_BASE 90000

namespace {

using Fields = std::array<std::string, 6>;
using Values = std::array<int16_t, 4>;
using Names = std::vector<std::string>;

// What reading a bundle leaves: the header texts and values, the counts and every name.
struct BundleState {
  // The six header texts exactly as read, before any conversion to numbers.
  Fields fields;
  // The numbers taken from the first four header texts, copied from header_values[1] to [4].
  Values values;
  // The counts kept from header fields five and six after reading, which can differ from the
  // grid's own size.
  int16_t across, down;
  Names names;  // row by row, cells (1, 1) to (across, down)
  // The defaulted comparison lets one EXPECT_EQ check a whole reading at once.
  bool operator==(const BundleState&) const = default;
};

// Googletest finds this printer through the namespace and uses it for failures; the brackets make
// empty texts and names visible.
void PrintTo(const BundleState& s, std::ostream* os) {
  *os << "fields";
  for (const std::string& f : s.fields) *os << " [" << f << "]";
  *os << " values " << s.values[0] << " " << s.values[1] << " " << s.values[2] << " " << s.values[3]
      << " grid " << s.across << " x " << s.down << " names";
  for (const std::string& n : s.names) *os << " [" << n << "]";
}

class TileBundleTest : public EditorFixture {
 protected:
  // With the name "cave", reading and writing go through tiles/cave.zelk, the path every test
  // below writes and inspects.
  void SetUp() override {
    EditorFixture::SetUp();
    ed.bundle_name = "cave";
  }
  // The header is read before the grid, and the cases below expect the grid sized from header
  // fields five and six.
  void read_bundle(const std::string& bytes) {
    write_whole_file("tiles/cave.zelk", bytes);
    read_bundle_header(ed);
    read_tile_grid(ed);
  }
  BundleState state() const {
    // The values come from header_values indices 1 to 4, so index 0 is never compared.
    BundleState s{{ed.header_field_1, ed.header_field_2, ed.header_field_3, ed.header_field_4,
                   ed.header_field_5, ed.header_field_6},
                  {ed.header_values[1], ed.header_values[2], ed.header_values[3], ed.header_values[4]},
                  ed.tiles_across,
                  ed.tiles_down,
                  {}};
    // The names are walked over ed.grid's size, not tiles_across and tiles_down, so a count that
    // leaves no grid yields no names, as in the case with 0 columns.
    for (int y = 1; y <= ed.grid.down; ++y)
      for (int x = 1; x <= ed.grid.across; ++x) s.names.push_back(tile_name(ed.grid, x, y));
    return s;
  }
};

// The marker line, six header fields, then two rows of three names, each line ending in CR LF: 16
// + 13 + 20 + 20 = 69 bytes.
const std::string three_by_two_bundle =
    "TILEDATA_START\r\n"
    "0,1,0,1,3,2\r\n"
    "wall,wall_top,door\r\n"
    "floor,floor,stairs\r\n";

// The values 0, 1, 0, 1 come from the first four texts, and the counts 3 and 2 from texts five and
// six.
const BundleState worked_state{{"0", "1", "0", "1", "3", "2"},
                               {0, 1, 0, 1},
                               3,
                               2,
                               {"wall", "wall_top", "door", "floor", "floor", "stairs"}};

TEST_F(TileBundleTest, WritesTheThreeByTwoBundleByteForByte) {
  hold_three_by_two_bundle();
  write_bundle(ed);
  const std::string file = read_whole_file("tiles/cave.zelk");
  // Checking the size first makes a stray or missing byte show up as a plain number.
  EXPECT_EQ(file.size(), 69u);
  EXPECT_EQ(file, three_by_two_bundle);
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_FALSE(file_is_open());
}

// The second file skips a line before the marker, trims blanks around numbers and splits the
// header and names across other lines, yet gives the same state, so fields are taken in order
// whatever the line breaks.
TEST_F(TileBundleTest, ReadsTheThreeByTwoBundleAndTheSpreadOutFileToTheSameState) {
  const std::vector<std::string> files = {
      three_by_two_bundle,
      "cave set 2, first try\r\n"
      "TILEDATA_START\r\n"
      " 0, 1,0 ,1\r\n"
      "3,2\r\n"
      "wall,wall_top\r\n"
      "door,floor,floor,stairs\r\n",
  };
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes);
    read_bundle(bytes);
    EXPECT_EQ(state(), worked_state);
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_FALSE(file_is_open());
    for (int y = 1; y <= 2; ++y)
      for (int x = 1; x <= 3; ++x) {
        // Reading leaves every offset at 0, in both directions, for each of the six cells.
        EXPECT_EQ(tile_offset(ed.grid, x, y, 1), 0);
        EXPECT_EQ(tile_offset(ed.grid, x, y, 2), 0);
      }
    // Writing either reading back gives the canonical 69-byte form.
    write_bundle(ed);
    EXPECT_EQ(read_whole_file("tiles/cave.zelk"), three_by_two_bundle);
  }
}

TEST_F(TileBundleTest, ReadingRules) {
  // Six reports of error 62: what each case that never finds a marker field is expected to raise.
  const std::vector<int> six_62(6, 62);
  const Fields no_fields{};
  struct Case {
    const char* what;
    std::string bytes;
    BundleState expected;
    std::vector<int> errors;
  };
  // Only a whole field equal to the upper-case marker, quoted or padded with blanks and tabs,
  // starts the header; after it a second marker is plain data; each missing header field or name
  // adds one error 62, as in 3 cells with 1 name giving two.
  const std::vector<Case> cases = {
      {"an empty file", "", {no_fields, {}, 0, 0, {}}, six_62},
      {"the marker as the last field", "a,b\r\nTILEDATA_START\r\n", {no_fields, {}, 0, 0, {}}, six_62},
      {"the marker in lower case",
       "tiledata_start\r\n0,0,0,0,1,1\r\nx\r\n",
       {no_fields, {}, 0, 0, {}},
       six_62},
      {"the marker with a semicolon",
       "TILEDATA_START;\r\n0,0,0,0,1,1\r\nx\r\n",
       {no_fields, {}, 0, 0, {}},
       six_62},
      {"a byte-order mark before the marker",
       "\xEF\xBB\xBFTILEDATA_START\r\n0,0,0,0,1,1\r\nx\r\n",
       {no_fields, {}, 0, 0, {}},
       six_62},
      {"the marker inside a longer quoted field",
       "\"TILEDATA_START,0\"\r\n0,0,0,0,1,1\r\nx\r\n",
       {no_fields, {}, 0, 0, {}},
       six_62},
      {"the marker quoted",
       "\"TILEDATA_START\"\r\n0,0,0,0,1,1\r\nx\r\n",
       {{"0", "0", "0", "0", "1", "1"}, {}, 1, 1, {"x"}},
       {}},
      {"the marker between blanks and tabs",
       " \tTILEDATA_START \t\n0,0,0,0,1,1\nx\n",
       {{"0", "0", "0", "0", "1", "1"}, {}, 1, 1, {"x"}},
       {}},
      {"a second marker read as a name",
       "TILEDATA_START\r\n0,0,0,0,1,1\r\nTILEDATA_START\r\n",
       {{"0", "0", "0", "0", "1", "1"}, {}, 1, 1, {"TILEDATA_START"}},
       {}},
      {"a second marker read as a header text",
       "TILEDATA_START\r\nTILEDATA_START,0,0,0,1,1\r\nx\r\n",
       {{"TILEDATA_START", "0", "0", "0", "1", "1"}, {}, 1, 1, {"x"}},
       {}},
      {"an empty line and a comma at a line end among the names",
       "TILEDATA_START\r\n0,0,0,0,2,2\r\na,\r\n\r\nb\r\n",
       {{"0", "0", "0", "0", "2", "2"}, {}, 2, 2, {"a", "", "", "b"}},
       {}},
      {"more names than cells",
       "TILEDATA_START\r\n0,0,0,0,2,1\r\na,b,c\r\n",
       {{"0", "0", "0", "0", "2", "1"}, {}, 2, 1, {"a", "b"}},
       {}},
      {"fewer names than cells",
       "TILEDATA_START\r\n0,0,0,0,3,1\r\na\r\n",
       {{"0", "0", "0", "0", "3", "1"}, {}, 3, 1, {"a", "", ""}},
       {62, 62}},
      {"fewer than six header fields",
       "TILEDATA_START\r\n1,2,3,4\r\n",
       {{"1", "2", "3", "4", "", ""}, {1, 2, 3, 4}, 0, 0, {}},
       {62, 62}},
      {"a count of 0 columns",
       "TILEDATA_START\r\n0,0,0,0,0,2\r\na,b\r\n",
       {{"0", "0", "0", "0", "0", "2"}, {}, 0, 2, {}},
       {}},
      {"a negative count",
       "TILEDATA_START\r\n0,0,0,0,2,-3\r\na,b\r\n",
       {{"0", "0", "0", "0", "2", "-3"}, {}, 2, 0, {}},
       {}},
      {"a count of 32768 wraps below 1",
       "TILEDATA_START\r\n0,0,0,0,32768,1\r\na\r\n",
       {{"0", "0", "0", "0", "32768", "1"}, {}, 0, 1, {}},
       {}},
      {"a count of 08",
       "TILEDATA_START\r\n0,0,0,0,1,08\r\na,b,c,d,e,f,g,h\r\n",
       {{"0", "0", "0", "0", "1", "08"}, {}, 1, 8, {"a", "b", "c", "d", "e", "f", "g", "h"}},
       {}},
      {"header texts and their values",
       "TILEDATA_START\r\n3.5,2.5,&H10,7abc,2.5000001,65537\r\na,b\r\n",
       {{"3.5", "2.5", "&H10", "7abc", "2.5000001", "65537"}, {4, 2, 16, 7}, 2, 1, {"a", "b"}},
       {}},
      {"more header texts and their values",
       "TILEDATA_START\r\nabc,1E1,15E-3,-2.5,1,1\r\na\r\n",
       {{"abc", "1E1", "15E-3", "-2.5", "1", "1"}, {0, 10, 0, -2}, 1, 1, {"a"}},
       {}},
      {"LF, CR and LF CR line ends",
       "TILEDATA_START\n0,0,0,0,3,1\ra\n\rb\nc",
       {{"0", "0", "0", "0", "3", "1"}, {}, 3, 1, {"a", "b", "c"}},
       {}},
      {"a quoted name keeps its comma",
       "TILEDATA_START\r\n0,0,0,0,2,1\r\n\"a,b\"x,c\r\n",
       {{"0", "0", "0", "0", "2", "1"}, {}, 2, 1, {"a,b", "c"}},
       {}},
      {"a byte 26 after the last line end",
       "TILEDATA_START\r\n0,0,0,0,1,1\r\nx\r\n\x1a"
       "y,z\r\n",
       {{"0", "0", "0", "0", "1", "1"}, {}, 1, 1, {"x"}},
       {}},
      {"a byte 26 directly after a comma",
       "TILEDATA_START\r\n0,0,0,0,2,1\r\nx,\x1a"
       "y\r\n",
       {{"0", "0", "0", "0", "2", "1"}, {}, 2, 1, {"x", ""}},
       {62}},
      {"a byte 26 before the marker",
       "\x1aTILEDATA_START\r\n0,0,0,0,1,1\r\nx\r\n",
       {no_fields, {}, 0, 0, {}},
       six_62},
  };
  // Each case gets a new host and a new Editor, so no earlier state or error report carries into
  // the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = &install_test_host();
    Editor fresh;
    // A default Editor has no bundle name, so it is set again before reading.
    fresh.bundle_name = "cave";
    ed = fresh;
    read_bundle(c.bytes);
    EXPECT_EQ(state(), c.expected);
    EXPECT_EQ(host->error_numbers(), c.errors);
    EXPECT_FALSE(file_is_open());
  }
}

// 32767 is the largest int16_t count, and this test checks that a row that long is read and
// written whole.
TEST_F(TileBundleTest, AFullRowOf32767ColumnsEndsAfterItsLastCell) {
  std::string names;
  for (int x = 1; x <= 32767; ++x) names += (x == 1 ? "" : ",") + std::string(x == 32767 ? "last" : "t");
  const std::string bytes = "TILEDATA_START\r\n0,0,0,0,32767,1\r\n" + names + "\r\n";
  read_bundle(bytes);
  EXPECT_EQ(ed.tiles_across, 32767);
  EXPECT_EQ(tile_name(ed.grid, 32767, 1), "last");
  // The cell position stops at 32767 after the last cell instead of stepping past the largest
  // int16_t value.
  EXPECT_EQ(ed.cell_x, 32767);
  EXPECT_TRUE(host->boxes.empty());
  write_bundle(ed);
  EXPECT_EQ(read_whole_file("tiles/cave.zelk"), bytes);
}

// A bundle that exists but whose reading fails: the failure is reported once, and the header,
// the grid and the selection stay as the last reading left them.
TEST_F(TileBundleTest, ABundleThatCannotBeReadIsReportedOnceAndChangesNothing) {
  // The grid is read, then an offset and a selection are changed, so each can be checked for being
  // left alone afterwards.
  read_bundle(three_by_two_bundle);
  set_tile_offset(ed.grid, 2, 1, 1, 7);
  ed.selected_x = 3;
  ed.selected_y = 2;
  ed.scan_field = "";  // no earlier marker can end a search
  struct Case {
    const char* what;
    std::function<bool()> make_unreadable;  // false when it cannot be done here
  };
  const std::vector<Case> cases = {
      {"a file whose reading the system refuses",
       [] {
         std::filesystem::remove("tiles/broken.zelk");
         std::filesystem::create_symlink("/proc/self/mem", "tiles/broken.zelk");
         // The case runs only where file_exists gives -1 for the link.
         return file_exists("tiles/broken.zelk") == -1;
       }},
      {"a file without read permission",
       [] {
         write_whole_file("tiles/broken.zelk", three_by_two_bundle);
         chmod("tiles/broken.zelk", 0);
         return access("tiles/broken.zelk", R_OK) != 0;  // root reads it all the same
       }},
  };
  // Counting the cases that ran keeps the test from passing when neither could be set up.
  int cases_run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.make_unreadable()) continue;
    ++cases_run;
    host = &install_test_host();
    ed.bundle_name = "broken";
    read_bundle_header(ed);
    read_tile_grid(ed);
    // Exactly one box appears, although both the header and the grid routines run on the
    // unreadable file.
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_NE(host->error_numbers()[0], 52);
    EXPECT_FALSE(file_is_open());
    EXPECT_EQ(state(), worked_state);
    EXPECT_EQ(tile_offset(ed.grid, 2, 1, 1), 7);
    EXPECT_EQ(ed.selected_x, 3);
    EXPECT_EQ(ed.selected_y, 2);
    // Removing the file lets the next case make its own.
    std::filesystem::remove("tiles/broken.zelk");
  }
  // At least one case must have run.
  EXPECT_GE(cases_run, 1);
}

// The header fields are written as stored text, not from the grid's size; the empty first four
// fields give the four leading commas.
TEST_F(TileBundleTest, WritesNoRowLinesWithoutRowsAndEmptyOnesWithoutColumns) {
  ed.header_field_5 = "0";
  ed.header_field_6 = "2";
  make_grid(0, 2, "");
  write_bundle(ed);
  // A grid of 0 columns and 2 rows writes two empty row lines.
  EXPECT_EQ(read_whole_file("tiles/cave.zelk"), "TILEDATA_START\r\n,,,,0,2\r\n\r\n\r\n");
  ed.header_field_5 = "3";
  ed.header_field_6 = "-1";
  make_grid(3, 0, "");
  write_bundle(ed);
  // A grid with 0 rows writes no row lines at all, whatever field six says.
  EXPECT_EQ(read_whole_file("tiles/cave.zelk"), "TILEDATA_START\r\n,,,,3,-1\r\n");
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(TileBundleTest, AQuotedNameWithACommaReadsBackAsTwoNames) {
  read_bundle("TILEDATA_START\r\n0,0,0,0,3,1\r\n\"a,b\",\" c \",d\r\n");
  write_bundle(ed);
  // Names are written without quotes, so "a,b" goes out as a bare comma and " c " keeps its
  // blanks.
  EXPECT_EQ(read_whole_file("tiles/cave.zelk"), "TILEDATA_START\r\n0,0,0,0,3,1\r\na,b, c ,d\r\n");
  read_bundle_header(ed);
  read_tile_grid(ed);
  // Read back, the comma splits "a,b" into two names, the blanks around " c " are trimmed, and "d"
  // falls beyond the three cells.
  EXPECT_EQ(state().names, (Names{"a", "b", "c"}));
}

TEST_F(TileBundleTest, ABundleThatCannotBeWrittenLeavesTheDiskAsItWas) {
  make_grid(2, 3, "t");
  // With the folder gone, opening the bundle for writing fails.
  std::filesystem::remove("tiles");
  write_bundle(ed);
  // The open's error alone: the marker, the header and the row lines are not written.
  EXPECT_EQ(host->error_numbers(), std::vector<int>{76});
  // The failed write does not create the folder again.
  EXPECT_FALSE(std::filesystem::exists("tiles"));
  EXPECT_FALSE(file_is_open());
}

TEST_F(TileBundleTest, TheAccessRuleTouchesNothingOutsideTheGrid) {
  make_grid(3, 2, "t");
  // Values placed in column 0 and row 0 show when an index outside the grid is replaced by 0.
  set_tile_name(ed.grid, 0, 2, "column 0");
  set_tile_offset(ed.grid, 3, 0, 1, 5);
  struct Case {
    int x, y;
    std::string name;  // what a read gives: index 0 in place of each index outside
    int16_t offset_x;
  };
  // For example, (4, 2) reads as (0, 2) and gives "column 0", while (3, 3) reads as (3, 0) and
  // gives offset 5.
  const std::vector<Case> cases = {
      {4, 2, "column 0", 0}, {-1, 2, "column 0", 0}, {3, 3, "", 5},
      {3, -1, "", 5},        {4, 3, "", 0},          {32767, -32768, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    host = &install_test_host();
    // A copy taken before the accesses lets the test show that the writes below changed nothing.
    const TileGrid before = ed.grid;
    std::string name;
    int16_t offset_x = 0;
    // Each access runs inside STEP, and the test expects each of the four to report error 9 on its
    // own.
    STEP(name = tile_name(ed.grid, c.x, c.y));
    STEP(offset_x = tile_offset(ed.grid, c.x, c.y, 1));
    STEP(set_tile_name(ed.grid, c.x, c.y, "x"));
    STEP(set_tile_offset(ed.grid, c.x, c.y, 2, 9));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(offset_x, c.offset_x);
    EXPECT_EQ(host->error_numbers(), (std::vector<int>{9, 9, 9, 9}));
    EXPECT_EQ(ed.grid.names, before.names);
    EXPECT_EQ(ed.grid.offsets, before.offsets);
  }
}

}  // namespace
