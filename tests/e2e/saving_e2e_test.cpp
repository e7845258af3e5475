// Saving and loading the tool's files where they are not plain files in a plain folder: a FIFO
// in the place of the bundle or of the offset file is refused at once; a file-size limit on
// the program fails the save as a full disk does, with nothing set up for it beforehand, and
// leaves the old files, replaced or written in place; a save by an ordinary user writes the
// files in place wherever a replacement could not keep them, keeping their owner, their other
// names, their extended attributes and ACLs; and a disk that stops answering during a save
// keeps no stop and no lost display from ending the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor_checks.h"
#include "folder_entries.h"
#include "harness.h"
#include "held_disk.h"
#include "save_cases.h"
#include "whole_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::ProgramRun;

// The bundle as a person may have written it, with an offset file that start-up does not read;
// and both as a save writes them again, every offset being 0 after start-up.
const std::string cave_bundle =
    "cave, first try\r\nTILEDATA_START\r\n 0, 0,0 ,0\r\n2,1\r\nred\r\nblue\r\n";
const std::string cave_offsets = " 7, 8,kept as written\r\n 9,10,kept as written\r\n";
const std::string saved_bundle = "TILEDATA_START\r\n0,0,0,0,2,1\r\nred,blue\r\n";
const std::string saved_offsets =
    " 0, 0,tilefromtexture red { file \"/tiles/red.png\" xoffset 0 yoffset  0 }\r\n"
    " 0, 0,tilefromtexture blue { file \"/tiles/blue.png\" xoffset 0 yoffset  0 }\r\n";

// The tile files of the cave, its offset file left out when there stands something else.
std::map<std::string, std::string> cave_files(bool with_offsets = true) {
  std::map<std::string, std::string> files = {{"cave.zelk", cave_bundle},
                                              {"red.png", e2e::png(4, 4, 0xFF0000u)},
                                              {"blue.png", e2e::png(4, 4, 0x0000FFu)},
                                              {"../writetile.png", e2e::png(2, 2, 0x00FF00u)}};
  if (with_offsets) files["cave.ofst"] = cave_offsets;
  return files;
}

// A bundle of 40 x 40 cells written as a save writes it, with an offset file of about 125 KB
// whose offsets differ from the 0 that a save writes after start-up (which reads no offset
// file): a save that wrote over any of its bytes shows in it.
std::map<std::string, std::string> large_bundle() {
  std::string row = "t";
  for (int x = 2; x <= 40; ++x) row += ",t";
  std::string bundle = "TILEDATA_START\r\n0,0,0,0,40,40\r\n";
  std::string offsets;
  for (int y = 1; y <= 40; ++y) {
    bundle += row + "\r\n";
    for (int x = 1; x <= 40; ++x)
      offsets += " 3,-2,tilefromtexture t { file \"/tiles/t.png\" xoffset-3 yoffset  2 }\r\n";
  }
  return {{"large.zelk", bundle},
          {"large.ofst", offsets},
          {"t.png", e2e::png(4, 4, 0xFF0000u)},
          {"../writetile.png", e2e::png(2, 2, 0x00FF00u)}};
}

class SavingE2E : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // Starts the program and waits for its prompt, in some row below the bundle list.
  void start(const std::map<std::string, std::string>& files, std::optional<uid_t> user = std::nullopt) {
    run = std::make_unique<ProgramRun>(TW_TARNWICK, files, user);
    window = run->find_window("Tarnwick");
    ASSERT_NE(window, 0u) << "no window titled Tarnwick";
    run->focus(window);
    ASSERT_TRUE(e2e::wait_for_row_text(*run, window, "Operate on file?: ")) << "no prompt";
  }
  void type_answer(const std::string& answer) {
    if (!answer.empty()) run->type(answer);
    run->xdotool("key Return");
  }
  void open_bundle(const std::string& name) {
    type_answer(name);
    ASSERT_TRUE(run->wait_for_size(window, 1280, 900));
    ASSERT_TRUE(e2e::wait_for_row_text(*run, window, "OFFSET:    X    |    Y")) << "no status panel";
  }
  // Opens the save (F2) or load (F3) dialogue and answers it.
  void answer_dialogue(const std::string& key, const std::string& message, const std::string& answer) {
    run->xdotool("key " + key);
    ASSERT_TRUE(e2e::wait_for_dialogue(*run, window, message)) << "no dialogue";
    type_answer(answer);
  }
  // Waits for the error box of this number and answers it Yes.
  void answer_box(int number) {
    const unsigned long box = run->find_window("Unhandled Error #" + std::to_string(number));
    ASSERT_NE(box, 0u) << "no box for error " << number;
    run->focus(box);
    run->xdotool("key y");
    ASSERT_TRUE(e2e::wait_until(
        [&] { return run->find_window("Unhandled Error #" + std::to_string(number), 0) != box; }));
    run->focus(window);
  }
  // Closes the window, and the program must end by itself.
  void close_and_expect_end() {
    EXPECT_TRUE(e2e::no_error_box());
    run->close_window(window);
    EXPECT_EQ(run->wait_for_exit(), 0);
  }

  bool wait_for_text(int row, int column, const std::string& text) {
    return e2e::wait_for_text(*run, window, row, column, text);
  }

  // Opens the cave and has F2 save it on a disk that holds the first write; a write of the
  // bundle waits when this returns.
  void start_a_held_save(e2e::HeldDisk& disk) {
    ASSERT_TRUE(disk.mounted()) << "no file system over the tiles folder";
    ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
    disk.hold_writes();
    ASSERT_NO_FATAL_FAILURE(answer_dialogue("F2", "SAVE FILE  ... leave empty to keep using cave", ""));
    ASSERT_TRUE(disk.wait_for_held_write()) << "the save was not held";
  }

  std::string tiles_folder() const { return run->folder() + "/tiles"; }
  std::string tiles(const std::string& name) const { return tiles_folder() + "/" + name; }
  bool is_fifo(const std::string& name) const {
    struct stat status;
    return lstat(tiles(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  }
  std::vector<std::string> tiles_names() const { return names_in(tiles_folder()); }

  std::unique_ptr<ProgramRun> run;
  unsigned long window = 0;
};

// A bundle that is there but cannot be read is reported once at start-up; the prompt comes
// again, nothing is written for it, and the next name starts the editor.
TEST_F(SavingE2E, ABundleThatCannotBeReadAtStartUpBringsThePromptBack) {
  struct Case {
    const char* name;
    std::optional<uid_t> user;
    std::function<void(const std::string& path)> make;
    int error;
  };
  const std::vector<Case> cases = {
      {"a FIFO", std::nullopt, [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); },
       68},
      {"a bundle the user may not read", ordinary_user,
       [](const std::string& path) {
         std::ofstream(path) << cave_bundle;
         ASSERT_EQ(chmod(path.c_str(), 0200), 0);
       },
       70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(start(cave_files(), c.user));
    ASSERT_NO_FATAL_FAILURE(c.make(tiles("locked.zelk")));
    type_answer("locked");
    ASSERT_NO_FATAL_FAILURE(answer_box(c.error));
    ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
    EXPECT_FALSE(fs::exists(tiles("locked.ofst")));
    close_and_expect_end();
  }
}

TEST_F(SavingE2E, AFifoNamedAtTheLoadIsRefusedAtOnceAndTheProgramGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start(cave_files()));
  ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
  ASSERT_EQ(mkfifo(tiles("pipe.zelk").c_str(), 0666), 0);
  ASSERT_NO_FATAL_FAILURE(answer_dialogue("F3", "LOAD FILE  ... leave empty to reload cave", "pipe"));
  ASSERT_NO_FATAL_FAILURE(answer_box(68));
  // The dialogue has ended: the editing loop takes keys again.
  run->xdotool("key 6");
  ASSERT_TRUE(wait_for_text(2, 11, " 1 ")) << "the X offset did not change";
  EXPECT_TRUE(is_fifo("pipe.zelk"));
  close_and_expect_end();
}

// The bundle is saved; its offset file, a FIFO, is refused by its open's one report, and the
// editing loop goes on.
TEST_F(SavingE2E, AFifoInPlaceOfTheOffsetFileIsRefusedAtOnceAndStays) {
  ASSERT_NO_FATAL_FAILURE(start(cave_files(false)));
  ASSERT_EQ(mkfifo(tiles("cave.ofst").c_str(), 0666), 0);
  ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
  ASSERT_NO_FATAL_FAILURE(answer_dialogue("F2", "SAVE FILE  ... leave empty to keep using cave", ""));
  ASSERT_NO_FATAL_FAILURE(answer_box(68));
  EXPECT_TRUE(e2e::no_error_box());
  run->xdotool("key 6");
  ASSERT_TRUE(wait_for_text(2, 11, " 1 ")) << "the X offset did not change";
  EXPECT_EQ(read_whole_file(tiles("cave.zelk")), saved_bundle);
  EXPECT_TRUE(is_fifo("cave.ofst"));
  close_and_expect_end();
}

class SizeLimitedSave : public SavingE2E, public ::testing::WithParamInterface<SaveWay> {};

// The program inherits the default action of the limit's signal, which would end it: the
// file layer itself must have the signal ignored. Written in place, the offset file keeps its
// old text all the same: the limit is known before the first old byte is overwritten.
TEST_P(SizeLimitedSave, FailsAsOnAFullDiskAndTheProgramGoesOn) {
  ASSERT_NE(signal(SIGXFSZ, SIG_DFL), SIG_ERR);
  const auto files = large_bundle();
  ASSERT_NO_FATAL_FAILURE(start(files));
  // Second names outside the tiles folder, where the bundle list does not show them.
  std::map<std::string, std::string> second_names;
  if (GetParam().second_name)
    for (const std::string name : {"large.zelk", "large.ofst"})
      second_names[name] = give_second_name(tiles(name), run->folder());
  ASSERT_NO_FATAL_FAILURE(open_bundle("large"));
  const rlimit limit{16 * 1024, 16 * 1024};  // the bundle fits, its offset file does not
  ASSERT_EQ(prlimit(run->pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  ASSERT_NO_FATAL_FAILURE(answer_dialogue("F2", "SAVE FILE  ... leave empty to keep using large", ""));
  ASSERT_NO_FATAL_FAILURE(answer_box(75));
  EXPECT_TRUE(e2e::wait_until([&] { return tiles_names().size() == 3; })) << "a temporary file stays";
  EXPECT_EQ(tiles_names(), (std::vector<std::string>{"large.ofst", "large.zelk", "t.png"}));
  EXPECT_TRUE(read_whole_file(tiles("large.ofst")) == files.at("large.ofst")) << "large.ofst changed";
  EXPECT_TRUE(read_whole_file(tiles("large.zelk")) == files.at("large.zelk")) << "large.zelk changed";
  if (GetParam().second_name) {
    EXPECT_EQ(inode_of(second_names.at("large.ofst")), inode_of(tiles("large.ofst")));
    EXPECT_TRUE(read_whole_file(second_names.at("large.ofst")) == files.at("large.ofst"))
        << "the second name of large.ofst changed";
  }
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Ways, SizeLimitedSave, ::testing::ValuesIn(save_ways),
                         [](const auto& info) { return info.param.name; });

// The stops a user can send: each sends its request when this returns.
struct StopWay {
  std::string name;
  std::function<void(ProgramRun& run, unsigned long window)> stop;
  friend void PrintTo(const StopWay& w, std::ostream* out) { *out << w.name; }
};
const std::vector<StopWay> stop_ways = {
    {"SIGTERM", [](ProgramRun& run, unsigned long) { ASSERT_EQ(kill(run.pid(), SIGTERM), 0); }},
    {"ClosingTheWindow", [](ProgramRun& run, unsigned long window) { run.close_window(window); }},
    {"AltF4", [](ProgramRun& run, unsigned long) { run.xdotool("key alt+F4"); }},
};

class EveryStop : public SavingE2E, public ::testing::WithParamInterface<StopWay> {};

// The logic thread, held in the write of the bundle, cannot honour a stop: the program is
// ended without it once the grace period has passed, whatever the disk does, and the bundle
// keeps its old text. The end must begin no sooner than the grace period after the stop could
// first have reached the program, and within a few seconds of its sending; the system's
// clearing up after it, which waits for the held write to give up, is not the program's.
TEST_P(EveryStop, EndsTheProgramWhileTheDiskHoldsTheSave) {
  ASSERT_NO_FATAL_FAILURE(start(cave_files()));
  e2e::HeldDisk disk(tiles_folder());
  ASSERT_NO_FATAL_FAILURE(start_a_held_save(disk));
  const auto asking = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(GetParam().stop(*run, window));
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(e2e::wait_until([&] { return run->ending(); })) << "the program did not end";
  const auto ended = std::chrono::steady_clock::now();
  EXPECT_GE(ended - asking, std::chrono::milliseconds(1500));
  EXPECT_LT(ended - asked, std::chrono::seconds(6));
  EXPECT_EQ(run->wait_for_exit(), 3);
  EXPECT_EQ(read_whole_file(disk.files() + "/cave.zelk"), cave_bundle);
}

INSTANTIATE_TEST_SUITE_P(Ways, EveryStop, ::testing::ValuesIn(stop_ways),
                         [](const auto& info) { return info.param.name; });

// The X server going away ends the program at once with status 2, though the disk holds the
// write the logic thread is in: the end begins within a few seconds of the server's end.
TEST_F(SavingE2E, ALostDisplayEndsTheProgramWhileTheDiskHoldsTheSave) {
  e2e::SecondXServer display;
  ASSERT_NO_FATAL_FAILURE(start(cave_files()));
  e2e::HeldDisk disk(tiles_folder());
  ASSERT_NO_FATAL_FAILURE(start_a_held_save(disk));
  display.end_now();
  const auto lost = std::chrono::steady_clock::now();
  ASSERT_TRUE(e2e::wait_until([&] { return run->ending(); })) << "the program did not end";
  EXPECT_LT(std::chrono::steady_clock::now() - lost, std::chrono::seconds(4));
  EXPECT_EQ(run->wait_for_exit(), 2);
  EXPECT_EQ(read_whole_file(disk.files() + "/cave.zelk"), cave_bundle);
}

class SaveByAnOrdinaryUser : public SavingE2E, public ::testing::WithParamInterface<SaveCase> {};

// F2 run as an ordinary user: both files are saved without a report, as the same files (in
// place) except where a replacement keeps everything, and keep what they had. Files or a
// folder of another user only the superuser can make.
TEST_P(SaveByAnOrdinaryUser, KeepsTheFilesAsTheyWere) {
  const SaveCase& c = GetParam();
  if (c.needs_another_user() && geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  ASSERT_NO_FATAL_FAILURE(start(cave_files(), ordinary_user));
  std::map<std::string, KeptTraits> before;
  std::map<std::string, ino_t> inodes;
  for (const std::string name : {"cave.zelk", "cave.ofst"}) {
    chmod(tiles(name).c_str(), 0666);
    ASSERT_EQ(chown(tiles(name).c_str(), c.files_owner, group_of(c.files_owner)), 0);
    ASSERT_NO_FATAL_FAILURE(c.extra(tiles(name)));
    before[name] = KeptTraits::of(tiles(name));
    inodes[name] = inode_of(tiles(name));
  }
  ASSERT_EQ(chown(tiles("").c_str(), c.folder_owner, group_of(c.folder_owner)), 0);
  chmod(tiles("").c_str(), c.folder_mode);
  const std::vector<std::string> names = tiles_names();

  ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
  ASSERT_NO_FATAL_FAILURE(answer_dialogue("F2", "SAVE FILE  ... leave empty to keep using cave", ""));
  // Key 6 is read only in a pass after the whole save, its close included: a box raised by the
  // save would hold the program before it.
  run->xdotool("key 6");
  EXPECT_TRUE(wait_for_text(2, 11, " 1 ")) << "no pass after the save";
  EXPECT_TRUE(e2e::no_error_box());
  EXPECT_EQ(read_whole_file(tiles("cave.zelk")), saved_bundle);
  EXPECT_EQ(read_whole_file(tiles("cave.ofst")), saved_offsets);
  for (const auto& [name, was] : before) {
    SCOPED_TRACE(name);
    EXPECT_EQ(inode_of(tiles(name)) == inodes[name], c.in_place);  // the same file when written in place
    EXPECT_EQ(KeptTraits::of(tiles(name)), was.without(c.cleared_bits));
  }
  EXPECT_EQ(tiles_names(), names);
  // Every name of a saved file shows the new text.
  for (const std::string& name : names) {
    if (name.rfind("cave.", 0) != 0) continue;
    const bool bundle = name.rfind("cave.zelk", 0) == 0;
    EXPECT_EQ(read_whole_file(tiles(name)), bundle ? saved_bundle : saved_offsets) << name;
  }
  close_and_expect_end();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveByAnOrdinaryUser, ::testing::ValuesIn(save_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
