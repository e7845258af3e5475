// The folder listing: sub-folders and files sorted into two name lists that grow in steps
// of 100 and are cut to their counts, index 0 left as the caller had it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "errors.h"
#include "folder_listing.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

class FolderListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is installed before anything is listed, so the box check in list() sees every
    // message box the listing raises.
    host_ = &install_test_host();
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array rather than a
    // string literal; folder_ copies the result before the array goes out of scope.
    char name[] = "/tmp/tarnwick-list-XXXXXX";
    folder_ = mkdtemp(name);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The unnamed ofstream creates an empty file and closes it at the end of the statement.
  void make_file(const std::string& name) const { std::ofstream(folder_ + "/" + name); }
  void make_folder(const std::string& name) const { fs::create_directory(folder_ + "/" + name); }

  // Lists the path into lists whose index 0 holds a mark the listing must leave alone.
  void list(const std::string& path) {
    // Resetting both lists to a single mark before each call lets the checks below prove that
    // list_folder kept index 0.
    folders_ = {"folder mark"};
    files_ = {"file mark"};
    list_folder(path, folders_, files_);
    EXPECT_EQ(folders_.at(0), "folder mark");
    EXPECT_EQ(files_.at(0), "file mark");
    // These checks hold even for paths that cannot be opened: such a listing raises no box and
    // leaves no pending error.
    EXPECT_TRUE(host_->boxes.empty());
    EXPECT_EQ(pending_error(), 0);
  }

  // The names from index 1 on, sorted, since the system gives them in its own order.
  static std::vector<std::string> names(const NameList& list) {
    // Skipping begin() drops the mark, so the list must hold at least index 0.
    std::vector<std::string> result(list.begin() + 1, list.end());
    std::sort(result.begin(), result.end());
    return result;
  }

  TestHost* host_ = nullptr;
  std::string folder_;
  NameList folders_;
  NameList files_;
};

TEST_F(FolderListingTest, AFolderThatCannotBeOpenedGivesIndexZeroOnly) {
  make_file("plain.zelk");
  // A missing path, a path to a plain file and an empty path must each leave both lists at the
  // mark alone.
  for (const std::string& path : {folder_ + "/missing", folder_ + "/plain.zelk", std::string()}) {
    SCOPED_TRACE(path);
    list(path);
    EXPECT_EQ(folders_.size(), 1u);
    EXPECT_EQ(files_.size(), 1u);
  }
}

TEST_F(FolderListingTest, AnEmptyFolderHoldsOnlyItsDotEntries) {
  list(folder_);
  EXPECT_EQ(names(folders_), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(files_.size(), 1u);
}

TEST_F(FolderListingTest, SortsSubFoldersFromEverythingElseByTheirStatus) {
  make_folder("grass");
  make_folder("walls.zelk");
  make_file("Tree.PNG");
  make_file("cave.zelk");
  make_file("no extension");
  // The link to a folder lists as a folder, while the dangling link has no target status and lists
  // among the files.
  fs::create_symlink(folder_ + "/grass", folder_ + "/grass link");
  fs::create_symlink(folder_ + "/gone", folder_ + "/dangling");
  // Listing from outside the folder means names resolved against the working directory could not
  // pass by chance.
  ASSERT_NE(fs::current_path(), fs::path(folder_));
  list(folder_);
  EXPECT_EQ(names(folders_), (std::vector<std::string>{".", "..", "grass", "grass link", "walls.zelk"}));
  EXPECT_EQ(names(files_),
            (std::vector<std::string>{"Tree.PNG", "cave.zelk", "dangling", "no extension"}));
}

TEST_F(FolderListingTest, KeepsEveryNameAcrossTheStepsOf100AndCutsToTheCount) {
  // 99, 100 and 101 names sit on either side of one step of 100; with 101 names the list holds 102
  // entries and has to be cut back to that count.
  for (const int count : {1, 99, 100, 101, 250}) {
    SCOPED_TRACE(count);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i) {
      // Numbering from 1000 keeps every name four digits long, so the sorted names match the order
      // they were made in.
      expected.push_back("tile" + std::to_string(1000 + i) + ".png");
      make_file(expected.back());
    }
    list(folder_);
    EXPECT_EQ(files_.size(), size_t(count) + 1);
    EXPECT_EQ(names(files_), expected);
    // Three entries are the mark, "." and "..".
    EXPECT_EQ(folders_.size(), 3u);
  }
}

TEST_F(FolderListingTest, StopsAddingNamesWhenACountIsFull) {
  // One name more than the list can take: the listing ends at 32768 entries, the mark plus 32767
  // names, with no blanks left in it.
  for (int i = 0; i < 32769; ++i) make_file("f" + std::to_string(i));
  list(folder_);
  EXPECT_EQ(files_.size(), 32768u);
  EXPECT_EQ(std::count(files_.begin() + 1, files_.end(), ""), 0);
  EXPECT_EQ(folders_.size(), 3u);
}

TEST_F(FolderListingTest, ReplacesWhatTheListsHeldBeyondIndexZero) {
  make_file("only.zelk");
  // 300 stale entries must shrink to the count, leaving only index 0 untouched.
  folders_.assign(300, "stale");
  files_.assign(300, "stale");
  list_folder(folder_, folders_, files_);
  EXPECT_EQ(files_, (NameList{"stale", "only.zelk"}));
  EXPECT_EQ(folders_.size(), 3u);
  EXPECT_EQ(folders_[0], "stale");
  EXPECT_EQ(names(folders_), (std::vector<std::string>{".", ".."}));
}

TEST_F(FolderListingTest, TheFolderOperationsWalkOneFolder) {
  make_folder("sub");
  make_file("f.png");
  // open_folder gives 0 when the folder cannot be opened and -1 when it opens.
  EXPECT_EQ(open_folder(folder_ + "/missing"), 0);
  ASSERT_EQ(open_folder(folder_), -1);
  std::vector<std::pair<std::string, int32_t>> seen;
  // A negative length ends the walk; the name is sized to that length before read_entry fills it
  // and sets the kind, 1 for a folder and 2 for a file.
  for (int length; (length = next_entry_name_length()) >= 0;) {
    std::string name(size_t(length), ' ');
    int32_t kind = 0;
    read_entry(name, kind);
    seen.emplace_back(name, kind);
  }
  EXPECT_EQ(next_entry_name_length(), -1);
  close_folder();
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int32_t>>{
                      {".", 1}, {"..", 1}, {"f.png", 2}, {"sub", 1}}));
}

}  // namespace
