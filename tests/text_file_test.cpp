// Text file number 1: field reading and the end-of-file test, the open errors, and writing
// that replaces the old file, or writes it in place, only at a close after every write
// succeeded and the new text fits.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "file_fixture.h"
#include "file_writing.h"
#include "folder_entries.h"
#include "refused_calls.h"
#include "save_cases.h"
#include "step_scheduler.h"
#include "test_host.h"
#include "text_file.h"

#define STEP_BASE 91000

namespace {

namespace fs = std::filesystem;

// Opens the file in a child process and closes it again: 0 when it opened, -1 when the open
// blocked, otherwise the open's error number. before runs in the child first.
int open_in_child(
    const std::string& file, FileMode mode, const std::function<void()>& before = [] {}) {
  return run_in_child(
      [&] {
        before();
        open_file(file, mode);
        const int result = file_is_open() ? 0 : pending_error();
        close_file();
        return result;
      },
      5);
}

// Leaves the child process no descriptor to open.
void use_up_descriptors() {
  const int next = dup(0);
  close(next);
  const rlimit limit{rlim_t(next), rlim_t(next)};
  setrlimit(RLIMIT_NOFILE, &limit);
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = &install_test_host();
    char name[] = "/tmp/tarnwick-text-XXXXXX";
    folder_ = mkdtemp(name);
    chmod(folder_.c_str(), 0777);
  }
  void TearDown() override {
    close_all_files();
    clear_pending_error();
    fs::remove_all(folder_);
  }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  // The names in the test's folder, or in a folder inside it.
  std::vector<std::string> entries(const std::string& inside = "") const {
    return names_in(inside.empty() ? folder_ : path(inside));
  }

  // Writes the lines to the file in steps and gives the error numbers reported.
  std::vector<int> write_lines(const std::string& file, const std::vector<std::string>& lines) {
    host_->boxes.clear();
    STEP(open_file(file, FileMode::output));
    for (const std::string& line : lines) STEP(print_to_file(line));
    STEP(close_file());
    return host_->error_numbers();
  }

  // Saves as an ordinary user in the situations of save_cases() that need another user, or in
  // the others (see below).
  void expect_each_save_case(bool with_another_user);

  TestHost* host_ = nullptr;
  std::string folder_;
};

struct Read {
  int end_before;  // end_of_file just before the read
  std::string field;
  int error;
};

struct FieldCase {
  std::string name;
  std::string bytes;
  std::vector<Read> reads;
  int end_after;
};

const std::vector<FieldCase> field_cases = {
    {"fields by comma and line end", "a,b\r\nc", {{0, "a", 0}, {0, "b", 0}, {0, "c", 0}}, -1},
    {"an empty file", "", {{-1, "", 62}}, -1},
    {"blanks and tabs around fields", "  a  ,\tb\t\r\n", {{0, "a", 0}, {0, "b", 0}}, -1},
    {"CR, LF, CR LF and LF CR are one line end each",
     "a\rb\nc\r\nd\n\re",
     {{0, "a", 0}, {0, "b", 0}, {0, "c", 0}, {0, "d", 0}, {0, "e", 0}},
     -1},
    {"CR CR is two line ends", "a\r\rb", {{0, "a", 0}, {0, "", 0}, {0, "b", 0}}, -1},
    {"LF LF is two line ends", "a\n\nb", {{0, "a", 0}, {0, "", 0}, {0, "b", 0}}, -1},
    {"empty fields", ",,\r\n", {{0, "", 0}, {0, "", 0}, {0, "", 0}}, -1},
    {"a quoted field holds commas and line ends, the rest is dropped",
     "\"x, y\r\nz\"tail,next",
     {{0, "x, y\r\nz", 0}, {0, "next", 0}},
     -1},
    {"a quoted field keeps its blanks", "  \" a \" , b", {{0, " a ", 0}, {0, "b", 0}}, -1},
    {"a quote without its end runs to the end", "\"abc", {{0, "abc", 0}}, -1},
    {"a quote inside a field is a character", "a\"b,c", {{0, "a\"b", 0}, {0, "c", 0}}, -1},
    {"a quoted field before LF CR", "\"a\"\n\rb", {{0, "a", 0}, {0, "b", 0}}, -1},
    {"byte 26 after a line end is the end at once",
     std::string("a\r\n\x1a"
                 "junk"),
     {{0, "a", 0}},
     -1},
    {"byte 26 after a comma is met by the next read",
     std::string("a,\x1a"
                 "b"),
     {{0, "a", 0}, {0, "", 62}},
     -1},
    {"byte 26 first is the end from the open",
     std::string("\x1a"
                 "abc"),
     {{-1, "", 62}},
     -1},
    {"byte 26 inside a field ends it",
     std::string("ab\x1a"
                 "cd"),
     {{0, "ab", 0}},
     -1},
    {"byte 26 inside a quoted field ends it",
     std::string("\"ab\x1a"
                 "cd\""),
     {{0, "ab", 0}},
     -1},
    {"blanks left at the end", "a,   ", {{0, "a", 0}, {0, "", 62}}, -1},
    {"blanks after a line end", "a\r\n  ", {{0, "a", 0}, {0, "", 62}}, -1},
    {"a read past the end gives the empty text", "a", {{0, "a", 0}, {-1, "", 62}}, -1},
    {"bytes 0 and above 127 are characters",
     std::string("a\0b\xff,c", 6),
     {{0, std::string("a\0b\xff", 4), 0}, {0, "c", 0}},
     -1},
    {"the marker between quotes and blanks",
     " \"TILEDATA_START\" \r\n1",
     {{0, "TILEDATA_START", 0}, {0, "1", 0}},
     -1},
};

// Reads the case's fields from the open file, each after its end-of-file test.
void expect_reads(const FieldCase& c) {
  for (const Read& read : c.reads) {
    EXPECT_EQ(end_of_file(), read.end_before);
    std::string field = "old";
    input_string_from_file(field);
    EXPECT_EQ(field, read.field);
    EXPECT_EQ(pending_error(), read.error);
    clear_pending_error();
  }
  EXPECT_EQ(end_of_file(), c.end_after);
}

TEST_F(TextFileTest, ReadsFieldsAndTellsTheEnd) {
  for (const FieldCase& c : field_cases) {
    SCOPED_TRACE(c.name);
    write_whole_file(path("in.txt"), c.bytes);
    open_file(path("in.txt"), FileMode::input);
    ASSERT_EQ(pending_error(), 0);
    expect_reads(c);
    close_file();
    EXPECT_FALSE(file_is_open());
  }
}

// The reader takes files from the system 64 KiB at a time: every case reads the same when it
// stands after a long first line that puts the edge of a window at each of its bytes.
TEST_F(TextFileTest, ReadsFieldsAcrossTheEdgeOfAWindow) {
  constexpr size_t window = 64 * 1024;
  for (const FieldCase& c : field_cases) {
    for (size_t into = 0; into <= c.bytes.size(); ++into) {
      SCOPED_TRACE(c.name + ", window edge " + std::to_string(into) + " bytes into the case");
      const std::string first_line(window - into - 2, 'p');
      write_whole_file(path("in.txt"), first_line + "\r\n" + c.bytes);
      open_file(path("in.txt"), FileMode::input);
      std::string field;
      input_string_from_file(field);
      ASSERT_EQ(field, first_line);
      expect_reads(c);
      close_file();
    }
  }
}

// The reader looks at the bytes of a field sixteen at a time: a field of every length up to
// three such blocks ends at its comma, CR or LF wherever that falls, also with more of them
// right behind it.
TEST_F(TextFileTest, ReadsFieldsOfEveryLengthEndedByEachByte) {
  for (const char end : {',', '\r', '\n'}) {
    for (size_t length = 0; length <= 48; ++length) {
      SCOPED_TRACE("length " + std::to_string(length) + ", ended by byte " + std::to_string(int(end)));
      std::string text;
      for (size_t i = 0; i < length; ++i) text += char('a' + i % 26);
      write_whole_file(path("in.txt"), text + end + "x,\r\n" + text + " \t" + end);
      open_file(path("in.txt"), FileMode::input);
      for (const std::string& expected : {text, std::string("x"), std::string(""), text}) {
        std::string field;
        input_string_from_file(field);
        EXPECT_EQ(field, expected);
      }
      EXPECT_EQ(end_of_file(), -1);
      EXPECT_EQ(pending_error(), 0);
      close_file();
    }
  }
}

TEST_F(TextFileTest, ReadsAQuotedFieldLongerThanAWindow) {
  const std::string long_text(200 * 1024, 'q');
  write_whole_file(path("in.txt"), "\"" + long_text + ",\r\n" + long_text + "\" tail,last");
  open_file(path("in.txt"), FileMode::input);
  std::string field;
  input_string_from_file(field);
  EXPECT_EQ(field, long_text + ",\r\n" + long_text);
  input_string_from_file(field);
  EXPECT_EQ(field, "last");
  EXPECT_EQ(end_of_file(), -1);
  close_file();
}

TEST_F(TextFileTest, ReadsAndTestsOnlyAFileOpenForReading) {
  std::string field = "kept";
  input_string_from_file(field);
  EXPECT_EQ(pending_error(), error_bad_file_name_or_number);
  clear_pending_error();
  EXPECT_EQ(end_of_file(), 0);
  EXPECT_EQ(pending_error(), error_bad_file_name_or_number);
  clear_pending_error();
  print_to_file("x");
  EXPECT_EQ(pending_error(), error_bad_file_name_or_number);
  clear_pending_error();

  open_file(path("out.txt"), FileMode::output);
  input_string_from_file(field);
  EXPECT_EQ(pending_error(), error_bad_file_mode);
  clear_pending_error();
  EXPECT_EQ(end_of_file(), 0);
  EXPECT_EQ(pending_error(), error_bad_file_mode);
  clear_pending_error();
  close_file();

  write_whole_file(path("in.txt"), "a,b");
  open_file(path("in.txt"), FileMode::input);
  print_to_file("x");
  EXPECT_EQ(pending_error(), error_bad_file_mode);
  input_string_from_file(field);
  EXPECT_EQ(field, "kept");
  EXPECT_EQ(pending_error(), error_bad_file_mode);
  clear_pending_error();
  input_string_from_file(field);
  EXPECT_EQ(field, "a");
  EXPECT_EQ(read_whole_file(path("in.txt")), "a,b");
}

// A refused open is its one report: until the close, reads give the empty text at the end of
// the data, writes go nowhere, and none of them raises anything; after the close a read is on
// no open file again, and the next open goes on as ever.
TEST_F(TextFileTest, ARefusedOpenIsReportedOnceUntilTheClose) {
  fs::create_directory(path("d.zelk"));
  write_whole_file(path("in.txt"), "a,b");
  struct Case {
    std::string file;
    FileMode mode;
    int error;
  };
  const std::vector<Case> cases = {
      {"tiles/x.zelk", FileMode::input, 76},
      {"tiles/x.zelk", FileMode::output, 76},
      {"d.zelk", FileMode::input, 70},
      {"d.zelk", FileMode::output, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    STEP(open_file(path(c.file), c.mode));
    EXPECT_FALSE(file_is_open());
    std::string field = "old";
    int reads = 0;
    // A loop that reads until the end of the data ends at once.
    while (end_of_file() == 0 && reads < 3) STEP(input_string_from_file(field); ++reads);
    EXPECT_EQ(reads, 0);
    STEP(input_string_from_file(field));
    EXPECT_EQ(field, "");
    STEP(print_to_file("line"));
    STEP(close_file());
    EXPECT_EQ(host_->error_numbers(), std::vector<int>{c.error});
    EXPECT_EQ(entries(), (std::vector<std::string>{"d.zelk", "in.txt"}));

    host_->boxes.clear();
    field = "kept";
    STEP(input_string_from_file(field));
    EXPECT_EQ(field, "kept");
    STEP(open_file(path("in.txt"), FileMode::input));
    STEP(input_string_from_file(field));
    STEP(close_file());
    EXPECT_EQ(field, "a");
    EXPECT_EQ(host_->error_numbers(), std::vector<int>{52});
    host_->boxes.clear();
  }
}

TEST_F(TextFileTest, ClosingNothingIsNoError) {
  close_file();
  EXPECT_EQ(pending_error(), 0);
  EXPECT_FALSE(file_is_open());
}

struct OpenCase {
  std::string name;
  std::function<void(const std::string& folder)> prepare;
  std::string file;
  FileMode mode;
  int error;
  std::function<void()> in_child = [] {};  // runs in the child process before the open
};

TEST_F(TextFileTest, MapsRefusedOpensToTheirErrors) {
  const std::string long_name(300, 'n');
  const auto a_file = [](auto& f) { write_whole_file(f + "/a.zelk", "old"); };
  const auto a_link_loop = [](auto& f) { fs::create_symlink("loop.zelk", f + "/loop.zelk"); };
  const std::vector<OpenCase> cases = {
      {"a missing file", [](auto&) {}, "missing.zelk", FileMode::input, 53},
      {"a missing folder for reading", [](auto&) {}, "tiles/x.zelk", FileMode::input, 76},
      {"a missing folder for writing", [](auto&) {}, "tiles/x.zelk", FileMode::output, 76},
      {"a file where a folder should be", [](auto& f) { write_whole_file(f + "/tiles", ""); },
       "tiles/x.zelk", FileMode::output, 76},
      {"a folder to read", [](auto& f) { fs::create_directory(f + "/d.zelk"); }, "d.zelk",
       FileMode::input, 70},
      {"a folder to write", [](auto& f) { fs::create_directory(f + "/d.zelk"); }, "d.zelk",
       FileMode::output, 70},
      {"a name too long to read", [](auto&) {}, long_name, FileMode::input, 53},
      {"a name too long to write", [](auto&) {}, long_name, FileMode::output, 53},
      {"a link loop to read", a_link_loop, "loop.zelk", FileMode::input, 53},
      {"a link loop to write", a_link_loop, "loop.zelk", FileMode::output, 53},
      {"no descriptor left to read", a_file, "a.zelk", FileMode::input, 53, use_up_descriptors},
      {"no descriptor left to write a file", a_file, "a.zelk", FileMode::output, 53, use_up_descriptors},
      {"no descriptor left to write a new file", [](auto&) {}, "new.zelk", FileMode::output, 53,
       use_up_descriptors},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(folder_);
    EXPECT_EQ(open_in_child(path(c.file), c.mode, c.in_child), c.error);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }
  open_file("", FileMode::output);
  EXPECT_EQ(pending_error(), error_file_not_found);
}

// A FIFO, socket or device, also at the end of a link, is refused at once for reading and for
// writing, and stays what it was: a save never puts a regular file in its place. Each case runs
// in the child process that made the file.
TEST_F(TextFileTest, RefusesWhatIsNotARegularFileAtOnceAndLeavesIt) {
  fs::create_directory(path("tiles"));
  const std::string file = path("tiles/s.zelk");
  // The file as its name shows it, and as what the name leads to.
  const auto traits = [&] {
    struct stat named {};
    struct stat target {};
    lstat(file.c_str(), &named);
    stat(file.c_str(), &target);
    return std::tuple(named.st_ino, target.st_ino, target.st_mode, entries("tiles"));
  };
  for (const SpecialFile& special : special_files()) {
    SCOPED_TRACE(special.name);
    const int result = run_with_special_file(special, file, [&] {
      const auto before = traits();
      int wrong = 0, bit = 1;
      for (const FileMode mode : {FileMode::input, FileMode::output}) {
        wrong |= open_in_child(file, mode) == error_device_unavailable ? 0 : bit;
        wrong |= traits() == before ? 0 : bit << 1;
        bit <<= 2;
      }
      return wrong;
    });
    if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
    EXPECT_EQ(result, 0) << "1, 4: reading, writing not refused at once with 68; 2, 8: the file "
                            "changed after reading, writing; "
                         << cannot_make << ": not made";
    fs::remove(file);
    fs::remove(path("device"));
  }
}

// A name that holds a NUL byte names no file, not the file named by the bytes before it.
TEST_F(TextFileTest, ANameHoldingANulByteNamesNoFile) {
  write_whole_file(path("red"), "old");
  const std::string name = path(std::string("red\0zzz", 7));
  EXPECT_EQ(file_exists(name), 0);
  for (const FileMode mode : {FileMode::input, FileMode::output}) {
    open_file(name, mode);
    EXPECT_EQ(pending_error(), error_file_not_found);
    EXPECT_FALSE(file_is_open());
    clear_pending_error();
  }
  EXPECT_EQ(read_whole_file(path("red")), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"red"});
}

TEST_F(TextFileTest, RefusesAReadOnlyTargetAndLeavesItAsItWas) {
  write_whole_file(path("ro.zelk"), "old\r\n");
  chmod(path("ro.zelk").c_str(), 0444);
  write_whole_file(path("closed.zelk"), "secret");
  chmod(path("closed.zelk").c_str(), 0);
  const int result = run_in_child([&] {
    become_ordinary_user();
    open_file(path("ro.zelk"), FileMode::output);
    const int write_error = pending_error();
    clear_pending_error();
    open_file(path("closed.zelk"), FileMode::input);
    const int read_error = pending_error();
    return write_error == 70 && read_error == 70 && !file_is_open() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_whole_file(path("ro.zelk")), "old\r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"closed.zelk", "ro.zelk"}));
}

// True when one of this process's descriptors is open on the file.
bool holds_open(const std::string& file) {
  struct stat wanted;
  if (stat(file.c_str(), &wanted) != 0) return false;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    struct stat opened;
    if (stat(entry.path().c_str(), &opened) == 0 && opened.st_dev == wanted.st_dev &&
        opened.st_ino == wanted.st_ino)
      return true;
  }
  return false;
}

// What a write as an ordinary user shows: the first error number, or one of these.
constexpr int written_in_place = 0;  // the file itself was open from the open on
constexpr int replaced = 1;          // the file was not open: a replacement was written
constexpr int temporary_shared = 2;  // a named temporary others could open while it was written

// True when a temporary of the program in the folder has permission bits that let anyone but
// its owner open it (with an ACL, its group bits are its mask).
bool shows_a_shared_temporary(const std::string& folder) {
  for (const std::string& name : names_in(folder)) {
    struct stat status;
    if (name.rfind(temporary_prefix, 0) == 0 && stat((folder + "/" + name).c_str(), &status) == 0 &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
      return true;
  }
  return false;
}

// Writes "new" to the file as an ordinary user, in a child process making replacements of
// this kind.
int write_as_ordinary_user(const std::string& file, const ReplacementKind& kind = replacement_kinds[0]) {
  return run_with(kind, [&] {
    become_ordinary_user();
    open_file(file, FileMode::output);
    print_to_file("new");
    const bool in_place = holds_open(file);
    const bool shared = shows_a_shared_temporary(fs::path(file).parent_path());
    close_file();
    if (error_pending()) return pending_error();
    if (shared) return temporary_shared;
    return in_place ? written_in_place : replaced;
  });
}

// A save replaces the file only where the new file keeps all the old one had, and decides so
// before it writes anything; anywhere else it writes the file itself, as an ordinary user can.
// A replacement of either kind ends with just the old file's traits, and a named one lets no
// one else open it while it is written. The situations whose folder or files are another
// user's are a test of their own: only the superuser can make them.
void TextFileTest::expect_each_save_case(bool with_another_user) {
  for (const ReplacementKind& kind : replacement_kinds)
    for (const SaveCase& c : save_cases()) {
      if (c.needs_another_user() != with_another_user) continue;
      SCOPED_TRACE(kind.name + ", " + c.name);
      const std::string file = path("shared/b.zelk");
      fs::create_directory(path("shared"));
      write_whole_file(file, "old\r\n");
      chmod(file.c_str(), 0666);
      ASSERT_EQ(chown(file.c_str(), c.files_owner, group_of(c.files_owner)), 0);
      ASSERT_NO_FATAL_FAILURE(c.extra(file));
      chmod(path("shared").c_str(), c.folder_mode);
      ASSERT_EQ(chown(path("shared").c_str(), c.folder_owner, group_of(c.folder_owner)), 0);
      const KeptTraits kept = KeptTraits::of(file);
      const std::vector<std::string> names = entries("shared");
      const ino_t before = inode_of(file);

      EXPECT_EQ(write_as_ordinary_user(file, kind), c.in_place ? written_in_place : replaced);
      EXPECT_EQ(inode_of(file) == before, c.in_place);
      EXPECT_EQ(KeptTraits::of(file), kept.without(c.cleared_bits));
      EXPECT_EQ(entries("shared"), names);
      for (const std::string& name : names)
        EXPECT_EQ(read_whole_file(path("shared/" + name)), "new\r\n") << name;
      fs::remove_all(path("shared"));
    }
}

TEST_F(TextFileTest, WritesInPlaceWhereAReplacementCannotKeepTheFile) { expect_each_save_case(false); }

TEST_F(TextFileTest, WritesInPlaceWhereAReplacementCannotKeepTheFileInAnotherUsersFolder) {
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  expect_each_save_case(true);
}

// An in-place write that fails is reported once, and leaves the old file as it was.
TEST_F(TextFileTest, AFailedWriteInPlaceLeavesTheOldFile) {
  fs::create_directory(path("shared"));
  const std::string file = path("shared/b.zelk");
  write_whole_file(file, "old\r\n");
  chmod(file.c_str(), 0444);
  chmod(path("shared").c_str(), 0555);
  EXPECT_EQ(write_as_ordinary_user(file), error_permission_denied);
  EXPECT_EQ(read_whole_file(file), "old\r\n");

  // A second name makes the superuser write in place too; the limit stands for a full disk.
  // The folder is writable again, for the second name to be made by anyone.
  chmod(file.c_str(), 0644);
  chmod(path("shared").c_str(), 0755);
  give_second_name(file);
  const std::vector<std::string> lines(20000, std::string(78, 'w'));
  const int result = run_with_file_size_limit(
      4096, [&] { return write_lines(file, lines) == std::vector<int>{75} && !file_is_open() ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(read_whole_file(file) == "old\r\n") << fs::file_size(file) << " bytes";
  EXPECT_EQ(entries("shared"), (std::vector<std::string>{"b.zelk", "b.zelk.second"}));
}

// After drop_writing_at_forced_end no line reaches a file: a replacement is removed, named or unnamed,
// and the old file kept either way.
TEST_F(TextFileTest, NoLineReachesAFileAfterWritingWasAbandoned) {
  struct Case {
    std::string name;
    bool second_name;
    ReplacementKind kind;
  };
  const std::vector<Case> cases = {{"in place", true, replacement_kinds[0]},
                                   {"an unnamed replacement", false, replacement_kinds[0]},
                                   {"a named replacement", false, replacement_kinds[1]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory(path("shared"));
    const std::string file = path("shared/b.zelk");
    write_whole_file(file, "old\r\n");
    if (c.second_name) give_second_name(file);
    const size_t names_before = entries("shared").size();
    const int result = run_with(c.kind, [&] {
      open_file(file, FileMode::output);
      for (int i = 0; i < 2000; ++i) print_to_file(std::string(78, 'w'));
      const auto at_abandon = fs::file_size(file);
      const bool named_shown = entries("shared").size() == names_before + (c.kind.unnamed ? 0 : 1);
      drop_writing_at_forced_end();
      for (int i = 0; i < 2000; ++i) print_to_file(std::string(78, 'x'));
      close_file();
      return (fs::file_size(file) == at_abandon ? 0 : 1) | (named_shown ? 0 : 2);
    });
    EXPECT_EQ(result, 0) << "1: the file changed, 2: the replacement not of its kind";
    EXPECT_TRUE(read_whole_file(file) == "old\r\n") << fs::file_size(file) << " bytes";
    EXPECT_EQ(entries("shared").size(), names_before);
    fs::remove_all(path("shared"));
  }
}

TEST_F(TextFileTest, WritesLinesWithCrLfAndBytesUnchanged) {
  const std::vector<std::string> lines = {"TILEDATA_START", "0,1,0,1,3,2", std::string("a\0b\xff", 4),
                                          ""};
  EXPECT_EQ(write_lines(path("new.zelk"), lines), std::vector<int>{});
  EXPECT_EQ(read_whole_file(path("new.zelk")),
            std::string("TILEDATA_START\r\n0,1,0,1,3,2\r\na\0b\xff\r\n\r\n", 37));
  EXPECT_EQ(entries(), std::vector<std::string>{"new.zelk"});
}

TEST_F(TextFileTest, ReplacesTheOldFileOnlyAtTheClose) {
  write_whole_file(path("x.zelk"), "old contents\r\n");
  chmod(path("x.zelk").c_str(), 0640);
  // Run as the superuser, the test gives the file away to see its owner kept.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path("x.zelk").c_str(), 65534, 65534), 0);
  }
  struct stat before;
  ASSERT_EQ(stat(path("x.zelk").c_str(), &before), 0);
  open_file(path("x.zelk"), FileMode::output);
  print_to_file("new");
  EXPECT_TRUE(file_is_open());
  EXPECT_EQ(read_whole_file(path("x.zelk")), "old contents\r\n");
  // The replacement has no name while it is written, so no list can show it.
  EXPECT_EQ(entries(), std::vector<std::string>{"x.zelk"});
  close_file();
  EXPECT_EQ(pending_error(), 0);
  EXPECT_EQ(read_whole_file(path("x.zelk")), "new\r\n");
  EXPECT_EQ(fs::status(path("x.zelk")).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat after;
  ASSERT_EQ(stat(path("x.zelk").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(entries(), std::vector<std::string>{"x.zelk"});
}

TEST_F(TextFileTest, KeepsABundleThatIsALinkALink) {
  fs::create_directory(path("real"));
  write_whole_file(path("real/b.zelk"), "old");
  fs::create_symlink("real/b.zelk", path("b.zelk"));
  EXPECT_EQ(write_lines(path("b.zelk"), {"new"}), std::vector<int>{});
  EXPECT_TRUE(fs::is_symlink(path("b.zelk")));
  EXPECT_EQ(read_whole_file(path("real/b.zelk")), "new\r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"b.zelk", "real"}));
}

// The names of the old file s.zelk saved in this way, in its folder.
std::vector<std::string> old_file_names(const SaveWay& way) {
  if (way.second_name) return {"s.zelk", "s.zelk.second"};
  return {"s.zelk"};
}

// Writes the old text to s.zelk in the folder, and gives it its second name when the way has one.
void make_old_file(const std::string& folder, const SaveWay& way) {
  write_whole_file(folder + "/s.zelk", "old\r\n");
  if (way.second_name) give_second_name(folder + "/s.zelk");
}

TEST_F(TextFileTest, AStopWhileWritingKeepsTheOldFile) {
  for (const SaveWay& way : save_ways) {
    SCOPED_TRACE(way.name);
    make_old_file(folder_, way);
    const bool stopped = runs_until_stop([&] {
      STEP(open_file(path("s.zelk"), FileMode::output));
      STEP(print_to_file("first"));
      request_stop();
      STEP(print_to_file("second"));
      STEP(close_file());
    });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(file_is_open());
    EXPECT_EQ(entries(), old_file_names(way));
    for (const std::string& name : old_file_names(way))
      EXPECT_EQ(read_whole_file(path(name)), "old\r\n") << name;
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove(entry.path());
  }
}

// A full disk, and a file-size limit that stands in for one: the write that finds it reports
// 75 (the limit's signal, which the file layer ignores, does not end the process), and the old
// file stays whole, replaced or written in place.
TEST_F(TextFileTest, AFullDiskKeepsTheOldFileWhole) {
  struct DiskCase {
    std::string name;
    int lines;        // a replacement meets it with few lines at the close, with many at a write
    bool small_disk;  // a disk of 16 KiB; else a file-size limit of 4 KiB
  };
  const std::vector<DiskCase> cases = {
      {"a size limit met at the close", 60, false},
      {"a size limit met at a write", 20000, false},
      {"a full disk met at the close", 400, true},
      {"a full disk met at a write", 20000, true},
  };
  const std::string disk = path("disk");
  fs::create_directory(disk);
  bool without_mounts = false;
  for (const SaveWay& way : save_ways)
    for (const DiskCase& c : cases) {
      SCOPED_TRACE(way.name + ", " + c.name);
      // The child makes the old file itself: a disk of its own is seen by the child alone.
      const auto save = [&] {
        make_old_file(disk, way);
        const std::vector<std::string> lines(size_t(c.lines), std::string(78, 'w'));
        const bool reported =
            write_lines(disk + "/s.zelk", lines) == std::vector<int>{75} && !file_is_open();
        bool kept = entries("disk") == old_file_names(way);
        for (const std::string& name : old_file_names(way))
          kept = kept && read_whole_file(disk + "/" + name) == "old\r\n";
        return (reported ? 0 : 1) | (kept ? 0 : 2);
      };
      const int result =
          c.small_disk ? run_on_own_disk(disk, "size=16k", save) : run_with_file_size_limit(4096, save);
      if (result == cannot_mount) {  // the cases without a disk of their own run all the same
        without_mounts = true;
        continue;
      }
      EXPECT_EQ(result, 0) << "1: not reported once, 2: the old file changed";
      for (const auto& entry : fs::directory_iterator(disk)) fs::remove(entry.path());
    }
  if (without_mounts) SKIP_FOR_WANT_OF(need_mounts);
}

TEST_F(TextFileTest, TellsExistingFilesFromFoldersAndMissingOnes) {
  write_whole_file(path("a.zelk"), "");
  fs::create_directory(path("d.zelk"));
  fs::create_symlink("a.zelk", path("link.zelk"));
  fs::create_symlink("gone.zelk", path("dangling.zelk"));
  const std::vector<std::pair<std::string, int>> cases = {
      {"a.zelk", -1}, {"d.zelk", 0}, {"missing.zelk", 0}, {"link.zelk", -1}, {"dangling.zelk", 0},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(file_exists(path(name)), expected) << name;
}

TEST_F(TextFileTest, GivesTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  EXPECT_EQ(current_folder(), fs::canonical(folder_).string());
  fs::current_path(before);
}

}  // namespace
