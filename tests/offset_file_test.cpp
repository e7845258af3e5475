// The offset file: its lines byte for byte, every 16-bit value written and read back, files
// read into grids of another size, lines that shift later cells, and the failures of
// opening, writing and reading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_fixture.h"
#include "routines.h"
#include "text_file.h"
#include "tile_grid.h"

namespace {

class OffsetFileTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    ed.bundle_name = "cave";
  }
  void make_grid(int16_t across, int16_t down) {
    ed.tiles_across = across;
    ed.tiles_down = down;
    create_grid(ed.grid, across, down);
  }
  void set_cell(int x, int y, const std::string& name, int16_t offset_x, int16_t offset_y) {
    set_tile_name(ed.grid, x, y, name);
    set_tile_offset(ed.grid, x, y, 1, offset_x);
    set_tile_offset(ed.grid, x, y, 2, offset_y);
  }
  std::vector<int16_t> offsets(int component) const {
    std::vector<int16_t> values;
    for (int y = 1; y <= ed.tiles_down; ++y)
      for (int x = 1; x <= ed.tiles_across; ++x) values.push_back(tile_offset(ed.grid, x, y, component));
    return values;
  }
  Editor ed;
};

const std::string three_cell_offsets =
    " 3,-2,tilefromtexture grass { file \"/tiles/grass.png\" xoffset-3 yoffset  2 }\r\n"
    " 0, 0,tilefromtexture grass { file \"/tiles/grass.png\" xoffset 0 yoffset  0 }\r\n"
    "-32768, 32767,tilefromtexture wall { file \"/tiles/wall.png\" xoffset-32768 yoffset -32767 }\r\n";

TEST_F(OffsetFileTest, WritesOneLineOfSeventeenPiecesPerCell) {
  make_grid(3, 1);
  set_cell(1, 1, "grass", 3, -2);
  set_cell(2, 1, "grass", 0, 0);
  set_cell(3, 1, "wall", -32768, 32767);
  save_offsets(ed);
  const std::string file = read_whole_file("tiles/cave.ofst");
  EXPECT_EQ(file, three_cell_offsets);
  EXPECT_EQ(file.find("\r\n"), 76u);  // the first two lines are 78 bytes with their CR LF
  EXPECT_EQ(file.find("\r\n", 78), 154u);
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(tile_offset(ed.grid, 3, 1, 1), -32768);  // writing changes nothing
}

TEST_F(OffsetFileTest, ReadsTheThreeCellsBack) {
  write_whole_file("tiles/cave.ofst", three_cell_offsets);
  make_grid(3, 1);
  load_offsets(ed);
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{3, 0, -32768}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{-2, 0, 32767}));
  EXPECT_EQ(tile_name(ed.grid, 1, 1), "");  // the definitions name no tile
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(OffsetFileTest, EveryValueComesBackUnchanged) {
  make_grid(256, 256);
  int value = -32768;
  for (int y = 1; y <= 256; ++y)
    for (int x = 1; x <= 256; ++x, ++value)
      set_cell(x, y, "t", static_cast<int16_t>(value), static_cast<int16_t>(-1 - value));
  const std::vector<int16_t> written_x = offsets(1), written_y = offsets(2);
  save_offsets(ed);
  make_grid(256, 256);
  load_offsets(ed);
  EXPECT_EQ(offsets(1), written_x);
  EXPECT_EQ(offsets(2), written_y);
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(OffsetFileTest, AGridWithoutCellsGivesAnEmptyFile) {
  for (const auto& [across, down] : std::vector<std::pair<int16_t, int16_t>>{{0, 2}, {3, 0}, {0, 0}}) {
    make_grid(across, down);
    write_whole_file("tiles/cave.ofst", "old\r\n");
    save_offsets(ed);
    EXPECT_EQ(read_whole_file("tiles/cave.ofst"), "");
    load_offsets(ed);
  }
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(OffsetFileTest, LinesMatchCellsByPositionOnly) {
  make_grid(3, 2);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x)
      set_cell(x, y, "n" + std::to_string(x), static_cast<int16_t>(10 * y + x),
               static_cast<int16_t>(-x));
  save_offsets(ed);

  make_grid(2, 2);  // two columns: cell (1, 2) takes old cell (3, 1), the last two lines stay unread
  load_offsets(ed);
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{11, 12, 13, 21}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{-1, -2, -3, -1}));
  EXPECT_TRUE(host->boxes.empty());

  make_grid(3, 3);  // three cells more than lines: three reports each, and 0
  set_cell(3, 3, "x", 99, 99);
  load_offsets(ed);
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{11, 12, 13, 21, 22, 23, 0, 0, 0}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{-1, -2, -3, -1, -2, -3, 0, 0, 0}));
  EXPECT_EQ(host->error_numbers(), std::vector<int>(9, 62));
}

TEST_F(OffsetFileTest, AnEmptyLineShiftsTheLaterCells) {
  write_whole_file("tiles/cave.ofst",
                   " 1, 2,tilefromtexture a\r\n\r\n 5, 6,tilefromtexture b\r\n 7, 8,c\r\n");
  make_grid(3, 1);
  load_offsets(ed);
  // The empty line is cell 2's X field; its Y and definition are " 5" and " 6".
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{1, 0, 0}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{2, 5, 7}));
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(OffsetFileTest, ACommaInATileNameSplitsItsLine) {
  make_grid(2, 1);
  set_cell(1, 1, "a,b", 1, 2);
  set_cell(2, 1, "c", 3, 4);
  save_offsets(ed);
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"),
            " 1, 2,tilefromtexture a,b { file \"/tiles/a,b.png\" xoffset-1 yoffset -2 }\r\n"
            " 3, 4,tilefromtexture c { file \"/tiles/c.png\" xoffset-3 yoffset -4 }\r\n");
  load_offsets(ed);
  // Cell 2 reads "b { file "/tiles/a" and "b.png" ..." as its numbers: both 0, without a report.
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{1, 0}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{2, 0}));
  EXPECT_TRUE(host->boxes.empty());
}

TEST_F(OffsetFileTest, NumbersOutOfRangeWrapAndOtherTextsGiveZero) {
  write_whole_file("tiles/cave.ofst", "65537,-32769,d\r\nabc,&H10,d\r\n2.5,3.5,d\r\n");
  make_grid(3, 1);
  load_offsets(ed);
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{1, 0, 2}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{32767, 16, 4}));
  EXPECT_TRUE(host->boxes.empty());
}

// A refused open is reported once: the lines after it are not written and raise nothing.
TEST_F(OffsetFileTest, AMissingTilesFolderIsReportedOnceByTheOpen) {
  std::filesystem::remove("tiles");
  make_grid(3, 1);
  save_offsets(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>{76});
  EXPECT_FALSE(std::filesystem::exists("tiles"));
}

TEST_F(OffsetFileTest, AFolderOfTheFilesNameIsRefusedAndKept) {
  std::filesystem::create_directory("tiles/cave.ofst");
  make_grid(2, 1);
  save_offsets(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>{70});
  EXPECT_TRUE(std::filesystem::is_directory("tiles/cave.ofst"));
}

// The fields of a file whose open was refused read as empty without a report: every cell
// gets 0 and 0.
TEST_F(OffsetFileTest, ARefusedReadIsReportedOnceAndGivesZeroOffsets) {
  std::filesystem::create_directory("tiles/cave.ofst");
  make_grid(2, 1);
  set_cell(1, 1, "a", 5, 5);
  set_cell(2, 1, "b", -3, 7);
  load_offsets(ed);
  EXPECT_EQ(host->error_numbers(), std::vector<int>{70});
  EXPECT_EQ(offsets(1), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(offsets(2), (std::vector<int16_t>{0, 0}));
  EXPECT_FALSE(file_is_open());
}

TEST_F(OffsetFileTest, NoAtAReportEndsTheProgram) {
  make_grid(2, 1);
  write_whole_file("tiles/cave.ofst", "");
  host->answers = {false};
  EXPECT_TRUE(runs_until_stop([&] { load_offsets(ed); }));
  EXPECT_EQ(host->error_numbers(), std::vector<int>{62});
}

// A disk that fills up while the file is written (a size limit in a child process) leaves
// the previous file whole.
TEST_F(OffsetFileTest, AFullDiskLeavesThePreviousFileWhole) {
  const std::string previous_file = three_cell_offsets;
  write_whole_file("tiles/cave.ofst", previous_file);
  make_grid(100, 100);
  const int result = run_with_file_size_limit(4096, [&] {
    save_offsets(ed);
    const std::vector<int> errors = host->error_numbers();
    return !errors.empty() && errors[0] == 75 ? 0 : 1;
  });
  EXPECT_EQ(result, 0) << "the child met no full disk";
  EXPECT_EQ(read_whole_file("tiles/cave.ofst"), previous_file);
}

}  // namespace
