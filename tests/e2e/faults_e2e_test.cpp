// The tool meeting faults from outside: the window closed at the prompt and in the save and
// load dialogues, a stop signal and a kill in the middle of a large save held at a write, a
// disk that fills up during a save, answered or met by a stop signal while its report waits,
// and memory that runs out: at start-up, while a large bundle is opened, while a file is read.
// The old files stay whole and no temporary file is left behind or listed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor_checks.h"
#include "folder_entries.h"
#include "harness.h"
#include "held_disk.h"
#include "held_folder.h"
#include "machine_needs.h"
#include "process_status.h"
#include "refused_calls.h"
#include "save_cases.h"
#include "whole_file.h"

namespace {

namespace fs = std::filesystem;
using e2e::ProgramRun;
using e2e::Screenshot;
using e2e::shows;

// A bundle of across x down cells named t, written the way a save writes it, with its offset
// file of every offset 0: a save that runs to its end gives the same bytes again, so whatever
// a fault meets, each file must read exactly as before.
std::map<std::string, std::string> plain_bundle(const std::string& name, int across, int down) {
  std::string row = "t";
  for (int x = 2; x <= across; ++x) row += ",t";
  std::string bundle =
      "TILEDATA_START\r\n0,0,0,0," + std::to_string(across) + "," + std::to_string(down) + "\r\n";
  for (int y = 1; y <= down; ++y) bundle += row + "\r\n";
  const std::string line = " 0, 0,tilefromtexture t { file \"/tiles/t.png\" xoffset 0 yoffset  0 }\r\n";
  std::string offsets;
  offsets.reserve(line.size() * across * down);
  for (int i = 0; i < across * down; ++i) offsets += line;
  return {{name + ".zelk", bundle},
          {name + ".ofst", offsets},
          {"t.png", e2e::png(4, 4, 0xFF0000u)},
          {"../writetile.png", e2e::png(2, 2, 0x00FF00u)}};
}

// A bundle as a person wrote it, which any save would rewrite.
std::map<std::string, std::string> handwritten_bundle() {
  return {{"cave.zelk", "cave, first try\r\nTILEDATA_START\r\n 0, 0,0 ,0\r\n2,1\r\nred\r\nblue\r\n"},
          {"cave.ofst", " 7, 8,kept as written\r\n 9,10,kept as written\r\n"},
          {"red.png", e2e::png(4, 4, 0xFF0000u)},
          {"blue.png", e2e::png(4, 4, 0x0000FFu)},
          {"../writetile.png", e2e::png(2, 2, 0x00FF00u)}};
}

// The tiles folder's files with their contents.
std::map<std::string, std::string> tiles_folder(const ProgramRun& run) {
  return files_in(run.folder() + "/tiles");
}

std::vector<std::string> temporary_files(const ProgramRun& run) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(run.folder() + "/tiles"))
    if (entry.path().filename().string().rfind(temporary_prefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

class FaultsE2E : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure())
      e2e::save_screen_png(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  void start(const std::map<std::string, std::string>& tile_files, const e2e::StartUp& start_up = {}) {
    run = std::make_unique<ProgramRun>(TW_TARNWICK, tile_files, std::nullopt, start_up);
    files_at_start = tile_files;
    files_at_start.erase("../writetile.png");
    window = run->find_window("Tarnwick");
    ASSERT_NE(window, 0u) << "no window titled Tarnwick";
    run->focus(window);
  }
  bool wait_for(const std::function<bool(const Screenshot&)>& condition) {
    Screenshot last;
    return run->wait_for_screen(window, condition, last);
  }
  bool wait_for_prompt(const std::string& first_bundle) {
    return wait_for([&](const Screenshot& s) {
      return shows(s, 13, 1, first_bundle) && shows(s, 14, 1, "Operate on file?: ");
    });
  }
  void open_bundle(const std::string& name) {
    ASSERT_TRUE(wait_for_prompt(name + ".zelk")) << "no prompt";
    run->type(name);
    run->xdotool("key Return");
    ASSERT_TRUE(run->wait_for_size(window, 1280, 900));
    ASSERT_TRUE(wait_for([](const Screenshot& s) { return shows(s, 1, 1, "OFFSET:    X    |    Y"); }))
        << "no status panel";
  }
  bool wait_for_dialogue(const std::string& message) {
    return e2e::wait_for_dialogue(*run, window, message);
  }
  void expect_tiles_as_at_start() {
    const auto now = tiles_folder(*run);
    EXPECT_EQ(now.size(), files_at_start.size()) << run->folder_contents();
    for (const auto& [name, contents] : files_at_start) {
      const auto found = now.find(name);
      ASSERT_NE(found, now.end()) << name << " is gone";
      EXPECT_TRUE(found->second == contents)
          << name << " changed: " << found->second.size() << " bytes, " << contents.size() << " before";
    }
  }

  std::unique_ptr<ProgramRun> run;
  std::map<std::string, std::string> files_at_start;
  unsigned long window = 0;
};

TEST_F(FaultsE2E, ClosingTheWindowAtThePromptEndsAndWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(start(handwritten_bundle()));
  ASSERT_TRUE(wait_for_prompt("cave.zelk"));
  const std::string contents = run->folder_contents();
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_EQ(run->folder_contents(), contents);
  expect_tiles_as_at_start();
}

TEST_F(FaultsE2E, ClosingTheWindowInADialogueEndsAndWritesNothing) {
  struct Case {
    const char* key;
    const char* message;
    const char* typed;  // part of an answer, never finished
  };
  const std::vector<Case> cases = {
      {"F2", "SAVE FILE  ... leave empty to keep using cave", "cave"},
      {"F3", "LOAD FILE  ... leave empty to reload cave", "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_NO_FATAL_FAILURE(start(handwritten_bundle()));
    ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
    run->xdotool(std::string("key ") + c.key);
    ASSERT_TRUE(wait_for_dialogue(c.message));
    run->type(c.typed);
    run->close_window(window);
    EXPECT_EQ(run->wait_for_exit(), 0);
    expect_tiles_as_at_start();
  }
}

// The ways a large save writes its files: replaced, by an unnamed replacement or, where the
// program is refused unnamed files, a named one; or in place.
struct LargeSaveWay {
  std::string name;
  SaveWay way;
  ReplacementKind kind;
  // True when the save makes an unnamed replacement.
  bool unnamed_replacement() const { return !way.second_name && kind.unnamed; }
  friend void PrintTo(const LargeSaveWay& w, std::ostream* out) { *out << w.name; }
};
const std::vector<LargeSaveWay> large_save_ways = {
    {"Replaced", save_ways[0], replacement_kinds[0]},
    {"ReplacedByANamedTemporary", save_ways[0], replacement_kinds[1]},
    {"InPlace", save_ways[1], replacement_kinds[0]},
};

// F2 on a bundle of 200 x 200 cells, whose files are larger than one write piece, on a folder
// that holds the save's first write: the save is met part-way whatever the machine's speed, in
// a replacement of the bundle part of which is written, or, for files with a second name, at
// the close of the bundle itself, whose lines waited in memory and are about to be written
// over the old text. The writes are held by a watch on the tiles folder of the real disk where
// the system gives one, else by the held-writes file system over it, which has no unnamed
// files. Every test begins with the save held.
class LargeSave : public FaultsE2E, public ::testing::WithParamInterface<LargeSaveWay> {
 protected:
  void SetUp() override { start_save(); }

  // The program refused unnamed files before it starts, for a named replacement.
  e2e::StartUp start_up() const {
    if (GetParam().kind.unnamed) return {};
    return {[] {
              if (!refuse_unnamed_files()) _exit(cannot_refuse);
            },
            ""};
  }
  void start_save() {
    ASSERT_NO_FATAL_FAILURE(start(plain_bundle("big", 200, 200), start_up()));
    if (GetParam().way.second_name) {
      ASSERT_NO_FATAL_FAILURE(give_second_names());
    }
    ASSERT_NO_FATAL_FAILURE(set_up_hold());
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open_bundle("big"));
    for (const std::string name : {"big.zelk", "big.ofst"})
      old_inodes[name] = inode_of(run->folder() + "/tiles/" + name);
    hold->hold_writes();
    run->xdotool("key F2");
    ASSERT_TRUE(wait_for_dialogue("SAVE FILE  ... leave empty to keep using big"));
    program = run->pid();
    ASSERT_GT(program, 0);
    run->xdotool("key Return");
    ASSERT_TRUE(hold->wait_for_held_write()) << "the save was not held";
    ASSERT_TRUE(run->writes_in("tiles")) << "no save in progress";
    if (!GetParam().kind.unnamed) {
      ASSERT_FALSE(temporary_files(*run).empty()) << "no named temporary";
    }
  }
  // Second names outside the tiles folder, where the bundle list does not show them; each
  // must read as before too.
  void give_second_names() {
    for (const std::string name : {"big.zelk", "big.ofst"}) {
      const std::string second = give_second_name(run->folder() + "/tiles/" + name, run->folder());
      second_names[second] = files_at_start.at(name);
    }
  }
  // Sets up what holds the writes into the tiles folder: the watch where the system gives one,
  // else the held-writes file system, which has no unnamed files to hold an unnamed
  // replacement in. Before the bundle is opened: the editor would miss its tile's picture
  // while the file system's mount takes the files away for a moment.
  void set_up_hold() {
    const std::string tiles = run->folder() + "/tiles";
    auto watch = std::make_unique<e2e::HeldFolder>(tiles);
    if (watch->watching()) {
      hold = std::move(watch);
      return;
    }
    if (GetParam().unnamed_replacement()) SKIP_FOR_WANT_OF(need_pre_content_watch);
    auto disk = std::make_unique<e2e::HeldDisk>(tiles);
    ASSERT_TRUE(disk->mounted()) << "no file system over the tiles folder";
    hold = std::move(disk);
  }
  // The old files whole, and still the same files: the save met part-way put no replacement
  // in their place.
  void expect_old_files() {
    expect_tiles_as_at_start();
    for (const auto& [name, inode] : old_inodes)
      EXPECT_EQ(inode_of(run->folder() + "/tiles/" + name), inode) << name << " was replaced";
    for (const auto& [second, contents] : second_names)
      EXPECT_TRUE(read_whole_file(second) == contents) << second << " changed";
  }
  pid_t program = -1;
  std::map<std::string, ino_t> old_inodes;
  std::map<std::string, std::string> second_names;
  // Ends before the program run, whose tiles folder its file system may be mounted over.
  std::unique_ptr<e2e::WriteHold> hold;
};

// The signal goes to the thread held in the write, which takes it as soon as the write returns,
// before the save can go on: the stop is met part-way for sure.
TEST_P(LargeSave, AStopSignalDropsTheSaveAndLeavesNoTemporaryFile) {
  ASSERT_EQ(tgkill(program, hold->held_thread(), SIGTERM), 0);
  hold->let_writes_go();
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_TRUE(temporary_files(*run).empty());
  expect_old_files();
}

// A kill leaves the unnamed replacement to the system, which removes it. What a kill can
// still leave, a temporary named but not yet renamed over the old file, or one from a file
// system without unnamed files, the next save removes.
TEST_P(LargeSave, AKillLeavesTheOldFilesWholeAndTheNextSaveLeavesNoTemporaryFile) {
  ASSERT_EQ(kill(program, SIGKILL), 0);
  EXPECT_EQ(run->wait_for_exit(), -1);  // ended by the signal
  auto left = tiles_folder(*run);
  for (const std::string& name : temporary_files(*run)) {
    files_at_start[name] = left[name];
    EXPECT_EQ(name.find(".zelk"), std::string::npos) << name;
  }
  expect_old_files();
  hold.reset();

  // The same tiles folder again, on the real disk with nothing held, with a temporary as a
  // killed save leaves one: the list holds the bundle alone, the prompt right below it, and
  // the next save removes the temporary.
  left[std::string(temporary_prefix) + "Killed"] = "TILEDATA_START\r\n0,0,0,0,200,200\r\nt,t";
  left["../writetile.png"] = e2e::png(2, 2, 0x00FF00u);
  ASSERT_NO_FATAL_FAILURE(start(left, start_up()));
  ASSERT_NO_FATAL_FAILURE(open_bundle("big"));
  run->xdotool("key F2");
  ASSERT_TRUE(wait_for_dialogue("SAVE FILE  ... leave empty to keep using big"));
  run->xdotool("key Return");
  EXPECT_TRUE(e2e::wait_until([&] { return temporary_files(*run).empty(); })) << run->folder_contents();
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_TRUE(temporary_files(*run).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, LargeSave, ::testing::ValuesIn(large_save_ways),
                         [](const auto& info) { return info.param.name; });

// A size limit on the running program makes the offset file meet a full disk; the signal of
// that limit is ignored (inherited from here), so the write fails as on a full disk.
class FullDisk : public FaultsE2E {
 protected:
  void SetUp() override { signal(SIGXFSZ, SIG_IGN); }
  void TearDown() override {
    signal(SIGXFSZ, SIG_DFL);
    FaultsE2E::TearDown();
  }
  // Saves the bundle under the limit, up to the box that reports the failed write.
  void save_into_full_disk() {
    ASSERT_NO_FATAL_FAILURE(start(plain_bundle("full", 40, 40)));
    ASSERT_NO_FATAL_FAILURE(open_bundle("full"));
    program = run->pid();
    ASSERT_GT(program, 0);
    const rlimit limit{16 * 1024, 16 * 1024};  // the bundle fits, its offset file does not
    ASSERT_EQ(prlimit(program, RLIMIT_FSIZE, &limit, nullptr), 0);
    run->xdotool("key F2");
    ASSERT_TRUE(wait_for_dialogue("SAVE FILE  ... leave empty to keep using full"));
    run->xdotool("key Return");
    box = run->find_window("Unhandled Error #75");
    ASSERT_NE(box, 0u) << "no report of the full disk";
  }
  unsigned long box = 0;
  pid_t program = -1;
};

TEST_F(FullDisk, TheFailedWriteIsReportedAndTheOldFilesStay) {
  ASSERT_NO_FATAL_FAILURE(save_into_full_disk());
  run->focus(box);
  run->xdotool("key y");
  EXPECT_TRUE(e2e::wait_until([&] { return !run->writes_in("tiles") && temporary_files(*run).empty(); }))
      << "the failed file stays";
  expect_tiles_as_at_start();
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
}

// A box waiting for its answer inside a save ends like the rest of the program on a stop.
TEST_F(FullDisk, AStopSignalWhileTheReportWaitsEndsAndDropsTheFile) {
  ASSERT_NO_FATAL_FAILURE(save_into_full_disk());
  ASSERT_TRUE(run->writes_in("tiles")) << "the file being written is gone too early";
  ASSERT_EQ(kill(program, SIGTERM), 0);
  EXPECT_EQ(run->wait_for_exit(), 0);
  EXPECT_TRUE(temporary_files(*run).empty());
  expect_tiles_as_at_start();
}

constexpr rlim_t mb = rlim_t(1) << 20;

// A real limit on the program's address space, from its start or set while it runs. Memory
// that runs out must end in the critical box and status 1 wherever a box can be shown, and
// with status 1 or 2 and a message on standard error where not even the display can be opened.
class ExhaustedMemory : public FaultsE2E {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own and ends the process itself";
#endif
  }
  // Leaves this much address space beyond what the running program holds now.
  void limit_address_space(rlim_t room) {
    const pid_t program = run->pid();
    ASSERT_GT(program, 0);
    const rlim_t held = status_value(program, "VmSize");
    ASSERT_GT(held, 0u);
    const rlimit limit{held + room, held + room};
    ASSERT_EQ(prlimit(program, RLIMIT_AS, &limit, nullptr), 0);
  }
  // The file at the path (under tiles/) as 1.2 GB of zero bytes followed by rest: reading its
  // first field exhausts memory while the file layer is at work.
  void write_huge_first_field(const std::string& name, const std::string& rest) {
    const int fd = open((run->folder() + "/tiles/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), off_t(1200) << 20), ssize_t(rest.size()));
    close(fd);
  }
  void expect_critical_box_and_status_1() {
    const unsigned long box = run->find_window("Critical Error #1");
    ASSERT_NE(box, 0u) << "no report of the exhausted memory";
    run->focus(box);
    run->xdotool("key Return");
    EXPECT_EQ(run->wait_for_exit(), 1);
  }
};

// Started under a limit on its address space from its first instruction on.
e2e::StartUp with_address_space(rlim_t bytes) {
  return {[bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
          },
          ""};
}

// Limits below what the display needs, relative to what a normal run holds at its prompt
// less the stacks of its threads: the program's own start (its threads), the room it holds
// for the window, the loading of the display's driver. Each ends at once with status 1 or 2
// and says why. Right above a normal run, the program starts as usual. Between the two lies
// the room of the driver's own threads, one per core and more: there Mesa's software
// renderer may crash as it creates the context, which the program cannot prevent, so no
// limit is taken from there.
TEST_F(ExhaustedMemory, AtStartUpBelowTheDisplaysNeedAndRightAboveANormalRun) {
  ASSERT_NO_FATAL_FAILURE(start(handwritten_bundle()));
  ASSERT_TRUE(wait_for_prompt("cave.zelk"));
  const rlim_t peak = status_value(run->pid(), "VmPeak");
  const rlim_t threads = status_value(run->pid(), "Threads");
  run->close_window(window);
  ASSERT_EQ(run->wait_for_exit(), 0);
  ASSERT_GT(peak, threads * rlim_t(e2e::thread_stack_size()));
  const rlim_t without_threads = peak - threads * rlim_t(e2e::thread_stack_size());

  for (const rlim_t limit :
       {without_threads / 10, without_threads / 4, without_threads / 2, without_threads * 3 / 4}) {
    SCOPED_TRACE(std::to_string(limit / mb) + " MB");
    ProgramRun starved(TW_TARNWICK, handwritten_bundle(), std::nullopt, with_address_space(limit));
    const int status = starved.wait_for_exit();
    EXPECT_TRUE(status == 1 || status == 2) << "status " << status;
    EXPECT_NE(starved.error_output().find("Tarnwick: "), std::string::npos) << starved.error_output();
  }

  run = std::make_unique<ProgramRun>(TW_TARNWICK, handwritten_bundle(), std::nullopt,
                                     with_address_space(peak + 8 * mb));
  window = run->find_window("Tarnwick");
  ASSERT_NE(window, 0u) << run->error_output();
  EXPECT_TRUE(wait_for_prompt("cave.zelk"));
  run->close_window(window);
  EXPECT_EQ(run->wait_for_exit(), 0);
}

// A bundle of 1000 x 1000 cells opened with less room left than it needs, from none to most
// of it: memory runs out while the grid is made, its names read or its pictures loaded.
TEST_F(ExhaustedMemory, ALargeBundleOpenedNearTheLimit) {
  for (const rlim_t room : {rlim_t(0), 12 * mb, 24 * mb}) {
    SCOPED_TRACE(std::to_string(room / mb) + " MB left");
    ASSERT_NO_FATAL_FAILURE(start(plain_bundle("big", 1000, 1000)));
    ASSERT_TRUE(wait_for_prompt("big.zelk"));
    ASSERT_NO_FATAL_FAILURE(limit_address_space(room));
    run->type("big");
    run->xdotool("key Return");
    ASSERT_NO_FATAL_FAILURE(expect_critical_box_and_status_1());
    expect_tiles_as_at_start();
  }
}

TEST_F(ExhaustedMemory, ABundleWithAHugeFirstFieldAtStartUp) {
  ASSERT_NO_FATAL_FAILURE(start(handwritten_bundle()));
  ASSERT_NO_FATAL_FAILURE(
      write_huge_first_field("huge.zelk", "\r\nTILEDATA_START\r\n0,0,0,0,1,1\r\nred\r\n"));
  ASSERT_NO_FATAL_FAILURE(limit_address_space(256 * mb));
  run->type("huge");
  run->xdotool("key Return");
  ASSERT_NO_FATAL_FAILURE(expect_critical_box_and_status_1());
  EXPECT_TRUE(temporary_files(*run).empty());
}

TEST_F(ExhaustedMemory, AnOffsetFileWithAHugeFieldInTheLoadDialogue) {
  ASSERT_NO_FATAL_FAILURE(start(handwritten_bundle()));
  ASSERT_NO_FATAL_FAILURE(open_bundle("cave"));
  run->xdotool("key 6");  // an edit that is never saved
  ASSERT_NO_FATAL_FAILURE(write_huge_first_field("cave.ofst", "\r\n"));
  files_at_start.erase("cave.ofst");
  ASSERT_NO_FATAL_FAILURE(limit_address_space(256 * mb));
  run->xdotool("key F3");
  ASSERT_TRUE(wait_for_dialogue("LOAD FILE  ... leave empty to reload cave"));
  run->xdotool("key Return");
  ASSERT_NO_FATAL_FAILURE(expect_critical_box_and_status_1());
  fs::remove(run->folder() + "/tiles/cave.ofst");
  EXPECT_EQ(tiles_folder(*run), files_at_start);
}

}  // namespace
