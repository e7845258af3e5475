// Saving a file through the file layer: a link followed only where the system would follow
// it, and the file the system opened written; a save in place, which leaves the old text until
// the new one is complete and fits; a replacement, which takes over every extended attribute or
// leaves the file to be written in place, and is open to its owner alone until complete; the
// capabilities every write clears, given back; the unnamed replacement, the named one where the
// file system has no unnamed files or the unnamed one could not be named, none where it has no
// locks either, and the sweep of what killed saves leave, also one right before a temporary is
// locked; a file that is a mount of its own, a rename refused after the open; a save that ends
// in the folder it opened, the names it finds at the close, a folder it may not read; a folder
// that lets no name be removed; and a folder without a free inode, and a copy-on-write disk.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "errors.h"
#include "file_fixture.h"
#include "file_writing.h"
#include "folder_entries.h"
#include "refused_calls.h"
#include "save_cases.h"
#include "temporary_files.h"

// Calls of the file layer that the link passes through the test's own: fsync and syncfs, to
// see every file and disk brought to disk, and flock, open, linkat and fallocate, to put another
// process's step at the moment right before a lock, right after an open or a link, or right
// after room is reserved.
extern "C" int __real_fsync(int fd);
extern "C" int __real_syncfs(int fd);
extern "C" int __real_flock(int fd, int operation);
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_linkat(int from_folder, const char* from, int to_folder, const char* to,
                             int flags);
extern "C" int __real_fallocate(int fd, int mode, off_t offset, off_t length);

// Every file that fsync brought to disk, by its inode, in the order of the calls.
std::vector<ino_t> synced_files;
// Every disk that syncfs brought to disk as a whole, by its device, in the order of the calls.
std::vector<dev_t> synced_disks;
// Steps that run once: right before the next lock is taken, right after the next open, right
// after the next link made, and right after the next reservation of room (a fallocate that
// keeps the file's length).
std::function<void()> before_next_lock;
std::function<void()> after_next_open;
std::function<void()> after_next_link;
std::function<void()> after_room_reserved;

// Runs the step once and forgets it first, so that the calls it makes pass through as ever.
void run_once(std::function<void()>& step) {
  if (!step) return;
  const std::function<void()> now = std::move(step);
  step = nullptr;
  now();
}

// Runs the step once where a call that gave result calls for it, and gives the call's result
// and errno back to its caller as they were.
int run_once_after(int result, std::function<void()>& step, bool called_for = true) {
  const int err = errno;
  if (called_for) run_once(step);
  errno = err;
  return result;
}

extern "C" int __wrap_fsync(int fd) {
  const int result = __real_fsync(fd);
  struct stat status {};
  if (result == 0 && fstat(fd, &status) == 0) synced_files.push_back(status.st_ino);
  return result;
}

extern "C" int __wrap_syncfs(int fd) {
  const int result = __real_syncfs(fd);
  struct stat status {};
  if (result == 0 && fstat(fd, &status) == 0) synced_disks.push_back(status.st_dev);
  return result;
}

extern "C" int __wrap_flock(int fd, int operation) {
  run_once(before_next_lock);
  return __real_flock(fd, operation);
}

extern "C" int __wrap_open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
  va_end(arguments);
  return run_once_after(__real_open(path, flags, mode), after_next_open);
}

extern "C" int __wrap_linkat(int from_folder, const char* from, int to_folder, const char* to,
                             int flags) {
  const int result = __real_linkat(from_folder, from, to_folder, to, flags);
  return run_once_after(result, after_next_link, result == 0);
}

extern "C" int __wrap_fallocate(int fd, int mode, off_t offset, off_t length) {
  return run_once_after(__real_fallocate(fd, mode, offset, length), after_room_reserved,
                        mode == FALLOC_FL_KEEP_SIZE);
}

namespace {

namespace fs = std::filesystem;

const std::string bundle = "tiles/b.zelk";

// count lines of 78 copies of the letter.
std::vector<std::string> lines_of(char letter, int count) {
  return std::vector<std::string>(size_t(count), std::string(78, letter));
}

// The text a save of these lines writes.
std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Every extended attribute of the file by name.
std::map<std::string, std::string> attributes_of(const std::string& file) {
  std::string names(65536, '\0');
  const ssize_t size = listxattr(file.c_str(), names.data(), names.size());
  names.resize(size < 0 ? 0 : size_t(size));
  std::map<std::string, std::string> attributes;
  for (size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.c_str() + start;
    attributes[name] = attribute_of(file, name.c_str());
  }
  return attributes;
}

// Saves the lines to the file: the first error number the save raised, 0 when none.
int save(const std::string& file, const std::vector<std::string>& lines) {
  clear_pending_error();
  FileWrite writing;
  if (start_writing(file, writing)) {
    for (const std::string& line : lines) write_line(writing, line);
    finish_writing(writing);
  }
  return pending_error();
}

// Runs body as run_with does, with a disk of its own over the tiles folder (see run_on_own_disk).
int run_on_own_tiles_disk(const ReplacementKind& kind, const std::string& options,
                          const std::function<int()>& body) {
  return run_on_own_disk("tiles", options, [&] { return run_with(kind, body); });
}

class FileWritingTest : public FileFixture {
 protected:
  void TearDown() override {
    clear_pending_error();
    FileFixture::TearDown();
  }

  // Gives the tiles folder to the ordinary user, who may reach it through the test's folder.
  void give_tiles_to_ordinary_user() {
    ASSERT_EQ(chown("tiles", ordinary_user, ordinary_group), 0);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec);
  }

  // An old bundle of one line that belongs to the ordinary user.
  static void write_old_bundle_of_ordinary_user() {
    write_whole_file(bundle, "old\r\n");
    ASSERT_EQ(chown(bundle.c_str(), ordinary_user, ordinary_group), 0);
  }
};

// A save follows a link only where the system would follow it for any open: on a disk that
// follows no links (mounted nosymfollow) a link in the tiles folder refuses the save (53, as a
// link loop does), also where it leads to no file yet, and nothing is written; elsewhere the
// file a link leads to is saved, replaced beside it or made new, and the links stay links.
TEST_F(FileWritingTest, ASaveFollowsALinkOnlyWhereTheSystemWould) {
  struct LinkCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // in the tiles folder: name, target
    std::string file;                                        // where the links lead, in real/
  };
  const std::vector<LinkCase> cases = {
      {"a link", {{"b.zelk", "../real/b.zelk"}}, "real/b.zelk"},
      {"a chain of two links", {{"b.zelk", "c.zelk"}, {"c.zelk", "../real/b.zelk"}}, "real/b.zelk"},
      {"a link to no file yet", {{"b.zelk", "../real/new.zelk"}}, "real/new.zelk"},
  };
  fs::create_directory("real");
  for (const bool follows : {true, false})
    for (const LinkCase& c : cases) {
      SCOPED_TRACE(c.name + (follows ? "" : " on a disk that follows no links"));
      write_whole_file("real/b.zelk", "old\r\n");
      const ino_t before = inode_of("real/b.zelk");
      // The child makes the links itself: a disk of its own is seen by the child alone.
      const auto body = [&] {
        for (const auto& [name, target] : c.links) fs::create_symlink(target, "tiles/" + name);
        const int error = save(bundle, {"new"});
        bool links_kept = names_in("tiles").size() == c.links.size();
        for (const auto& [name, target] : c.links)
          links_kept = links_kept && fs::read_symlink("tiles/" + name) == target;
        return (error == (follows ? 0 : error_file_not_found) ? 0 : 2) | (links_kept ? 0 : 4);
      };
      const int result = run_on_own_disk("tiles", "size=64k", body, follows ? 0 : MS_NOSYMFOLLOW);
      if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
      EXPECT_EQ(result, 0) << "2: not the error expected, 4: the links changed";
      const bool made_new = c.file != "real/b.zelk";
      EXPECT_EQ(names_in("real"), follows && made_new ? (std::vector<std::string>{"b.zelk", "new.zelk"})
                                                      : std::vector<std::string>{"b.zelk"});
      EXPECT_EQ(read_whole_file("real/b.zelk"), follows && !made_new ? "new\r\n" : "old\r\n");
      EXPECT_EQ(inode_of("real/b.zelk") == before, !follows || made_new) << "replaced or not";
      if (follows && made_new) {
        EXPECT_EQ(read_whole_file(c.file), "new\r\n");
      }
      fs::remove_all("real");
      fs::create_directory("real");
    }
}

// The save writes the file the system opened: where a link is turned to another file right
// after the open, the file opened is written in place, and the other is left alone.
TEST_F(FileWritingTest, ALinkTurnedElsewhereAfterTheOpenLeavesTheOtherFileAlone) {
  fs::create_directory("real");
  write_whole_file("real/one.zelk", "one\r\n");
  write_whole_file("real/two.zelk", "two\r\n");
  fs::create_symlink("../real/one.zelk", bundle);
  const ino_t one = inode_of("real/one.zelk");
  const ino_t two = inode_of("real/two.zelk");
  const int result = run_in_child([&] {
    after_next_open = [] {
      fs::remove(bundle);
      fs::create_symlink("../real/two.zelk", bundle);
    };
    return save(bundle, {"new"});
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_whole_file("real/one.zelk"), "new\r\n");
  EXPECT_EQ(inode_of("real/one.zelk"), one) << "not written in place";
  EXPECT_EQ(read_whole_file("real/two.zelk"), "two\r\n");
  EXPECT_EQ(inode_of("real/two.zelk"), two);
  EXPECT_EQ(names_in("real"), (std::vector<std::string>{"one.zelk", "two.zelk"}));
}

// A second name makes even the superuser write the file in place. Its new text reaches it only
// at the close, over the old one, and the file is cut to the new length.
TEST_F(FileWritingTest, ASaveInPlaceGivesTheFileItsNewTextOnlyAtTheClose) {
  struct NewText {
    std::string name;
    int lines;
  };
  const std::vector<NewText> cases = {
      {"shorter than the old", 100}, {"longer than the old", 40000}, {"empty", 0}};
  const std::string old_text = text_of(lines_of('o', 13000));
  for (const NewText& c : cases) {
    SCOPED_TRACE(c.name);
    write_whole_file(bundle, old_text);
    fs::create_hard_link(bundle, "tiles/second");
    const ino_t before = inode_of(bundle);
    const std::vector<std::string> lines = lines_of('n', c.lines);
    FileWrite writing;
    ASSERT_TRUE(start_writing(bundle, writing));
    for (const std::string& line : lines) write_line(writing, line);
    EXPECT_TRUE(read_whole_file(bundle) == old_text) << "written before the close";
    finish_writing(writing);
    EXPECT_EQ(pending_error(), 0);
    EXPECT_EQ(inode_of(bundle), before);
    for (const std::string& name : {bundle, std::string("tiles/second")})
      EXPECT_TRUE(read_whole_file(name) == text_of(lines))
          << name << ": " << fs::file_size(name) << " bytes";
    EXPECT_EQ(names_in("tiles"), (std::vector<std::string>{"b.zelk", "second"}));
    fs::remove("tiles/second");
  }
}

// A save is on disk when its close returns: the file with its new text, and after a
// replacement the folder whose name for it changed, in that order.
TEST_F(FileWritingTest, ASaveBringsTheFileAndThenItsFolderToDisk) {
  struct Way {
    std::string name;
    std::function<void()> prepare;
    bool replaced;
  };
  const std::vector<Way> ways = {
      {"a new file", [] {}, true},
      {"an existing file replaced", [] { write_whole_file(bundle, "old\r\n"); }, true},
      {"a file written in place",
       [] {
         write_whole_file(bundle, "old\r\n");
         fs::create_hard_link(bundle, "tiles/second");
       },
       false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.prepare();
    synced_files.clear();
    ASSERT_EQ(save(bundle, lines_of('n', 3)), 0);
    std::vector<ino_t> expected = {inode_of(bundle)};
    if (way.replaced) expected.push_back(inode_of("tiles"));
    EXPECT_EQ(synced_files, expected);
    fs::remove(bundle);
    fs::remove("tiles/second");
  }
}

// Saves an old bundle that has just these extended attributes, in a tiles folder whose default
// ACL gives every new file an ACL: the replacement has just the same attributes.
void expect_a_replacement_keeps_just(const std::map<std::string, std::string>& attributes) {
  const std::string folder_acl = acl_granting(4321);
  ASSERT_EQ(setxattr("tiles", "system.posix_acl_default", folder_acl.data(), folder_acl.size(), 0), 0);
  write_whole_file(bundle, "old\r\n");
  ASSERT_EQ(removexattr(bundle.c_str(), "system.posix_acl_access"), 0)
      << "the folder gave the file no ACL";
  for (const auto& [name, value] : attributes)
    ASSERT_EQ(setxattr(bundle.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
  const ino_t before = inode_of(bundle);
  EXPECT_EQ(save(bundle, {"new"}), 0);
  EXPECT_NE(inode_of(bundle), before) << "not replaced";
  EXPECT_EQ(attributes_of(bundle), attributes);
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  fs::remove(bundle);
}

// The replacement takes over every attribute of the old file, and drops the ACL the folder's
// default ACL gives every new file.
TEST_F(FileWritingTest, AReplacementKeepsEveryExtendedAttributeAndGainsNone) {
  struct AttributeCase {
    std::string name;
    std::map<std::string, std::string> attributes;
  };
  const std::vector<AttributeCase> cases = {
      {"none", {}},
      {"user attributes, one of 3000 bytes", {{"user.a", "1"}, {"user.b", std::string(3000, 'b')}}},
      {"an ACL other than the folder's", {{"system.posix_acl_access", acl_granting(1234)}}},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_a_replacement_keeps_just(c.attributes);
  }
}

// The replacement takes over also an attribute that only the superuser may set.
TEST_F(FileWritingTest, AReplacementKeepsAnAttributeOnlyTheSuperuserMaySet) {
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  expect_a_replacement_keeps_just({{"trusted.t", "x"}});
}

// Every write clears a file's capabilities: a save gives them back after its last write,
// replaced or in place. An ordinary user may not give them back: the save, written in place,
// reports it (70). Only the superuser may give the file capabilities in the first place.
TEST_F(FileWritingTest, ASaveGivesBackTheCapabilitiesWritingCleared) {
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  struct CapabilityCase {
    std::string name;
    bool second_name;
    bool ordinary;
    int error;
  };
  const std::vector<CapabilityCase> cases = {
      {"replaced", false, false, 0},
      {"in place", true, false, 0},
      {"by an ordinary user", false, true, error_permission_denied},
  };
  const std::string capabilities = capabilities_granting(10);  // binding to low ports
  give_tiles_to_ordinary_user();
  for (const CapabilityCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_old_bundle_of_ordinary_user();
    ASSERT_EQ(
        setxattr(bundle.c_str(), "security.capability", capabilities.data(), capabilities.size(), 0), 0);
    if (c.second_name) fs::create_hard_link(bundle, "tiles/second");
    const ino_t before = inode_of(bundle);
    EXPECT_EQ(run_in_child([&] {
                if (c.ordinary) become_ordinary_user();
                return save(bundle, {"new"});
              }),
              c.error);
    EXPECT_EQ(inode_of(bundle) == before, c.second_name || c.ordinary) << "replaced or not";
    EXPECT_EQ(read_whole_file(bundle), "new\r\n");
    EXPECT_EQ(attribute_of(bundle, "security.capability"), c.error == 0 ? capabilities : "");
    fs::remove(bundle);
    fs::remove("tiles/second");
  }
}

// Which of two other users than its owner may open the file, a bit for each way: one in the
// ordinary user's group, whom the ACLs of these tests grant too (1 to read, 2 to write), and
// one in no group (4 to read, 8 to write).
int who_may_open(const std::string& file) {
  struct OtherUser {
    uid_t user;
    bool in_group;
  };
  int may = 0, bit = 1;
  for (const OtherUser& other : {OtherUser{1234, true}, OtherUser{4321, false}})
    for (const int way : {O_RDONLY, O_WRONLY}) {
      const int opened = run_in_child([&] {
        const gid_t group = ordinary_user;
        if (setgroups(other.in_group ? 1 : 0, &group) != 0 ||
            setgid(other.in_group ? group : other.user) != 0 || setuid(other.user) != 0)
          return 2;
        const int fd = open(file.c_str(), way | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? 0 : 1;
      });
      if (opened == 0) may |= bit;
      bit <<= 1;
    }
  return may;
}

// While a named temporary is written no one but its owner may open it: not its group, not a
// user its ACL or its folder's default ACL grants. The complete file is open to just those the
// old file was open to, or, for a new file, those a file made anew in its folder is open to,
// whichever the kind of its replacement. Only the superuser may open files as those others.
TEST_F(FileWritingTest, AReplacementIsOpenToItsOwnerAloneUntilItIsComplete) {
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  const auto old_file = [](mode_t mode, const std::string& acl) {
    return [=] {
      write_old_bundle_of_ordinary_user();
      ASSERT_EQ(chmod(bundle.c_str(), mode), 0);
      if (!acl.empty()) {
        ASSERT_EQ(setxattr(bundle.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
      }
    };
  };
  const auto new_file = [](mode_t folder_mode, const std::string& default_acl) {
    return [=] {
      ASSERT_EQ(chown("tiles", ordinary_user, ordinary_group), 0);
      ASSERT_EQ(chmod("tiles", folder_mode), 0);
      if (!default_acl.empty()) {
        ASSERT_EQ(
            setxattr("tiles", "system.posix_acl_default", default_acl.data(), default_acl.size(), 0), 0);
      }
      // What a file made anew there is like.
      close(open("tiles/reference", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    };
  };
  struct BitsCase {
    std::string name;
    std::function<void()> prepare;
    std::string like;     // the file the saved one ends like
    bool group_may_read;  // that file is open to the group: the probe can reach it
  };
  const std::vector<BitsCase> cases = {
      {"a file its group may write", old_file(0660, ""), bundle, true},
      {"a file an ACL opens to another user", old_file(0644, acl_granting(1234)), bundle, true},
      {"a file only its owner may open", old_file(0600, ""), bundle, false},
      {"a new file in a set-group-ID folder", new_file(02775, ""), "tiles/reference", true},
      {"a new file in a folder with a default ACL", new_file(0755, acl_granting(1234)),
       "tiles/reference", true},
  };
  fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec);
  for (const ReplacementKind& kind : replacement_kinds)
    for (const BitsCase& c : cases) {
      SCOPED_TRACE(kind.name + ", " + c.name);
      ASSERT_NO_FATAL_FAILURE(c.prepare());
      const KeptTraits expected = KeptTraits::of(c.like);
      const int open_to = who_may_open(c.like);
      ASSERT_EQ((open_to & 1) != 0, c.group_may_read);
      const int result = run_with(kind, [&] {
        FileWrite writing;
        if (!start_writing(bundle, writing)) return 1;
        write_line(writing, "new");
        const std::string temporary = temporary_in("tiles");
        const bool private_while_written =
            temporary.empty() ? kind.unnamed : who_may_open("tiles/" + temporary) == 0;
        finish_writing(writing);
        return (private_while_written ? 0 : 2) | (pending_error() == 0 ? 0 : 4);
      });
      EXPECT_EQ(result, 0) << "2: a named temporary open to others, 4: an error";
      EXPECT_EQ(read_whole_file(bundle), "new\r\n");
      EXPECT_EQ(KeptTraits::of(bundle), expected);
      EXPECT_EQ(who_may_open(bundle), open_to);
      fs::remove_all("tiles");
      fs::create_directory("tiles");
    }
}

// An attribute the replacement cannot read from the old file (a user attribute of a file its
// owner may write but not read) cannot be copied: the file is written in place and keeps it.
TEST_F(FileWritingTest, AFileWhoseAttributesCannotBeCopiedIsWrittenInPlace) {
  give_tiles_to_ordinary_user();
  write_old_bundle_of_ordinary_user();
  ASSERT_EQ(setxattr(bundle.c_str(), "user.note", "kept", 4, 0), 0);
  ASSERT_EQ(chmod(bundle.c_str(), 0222), 0);
  const ino_t before = inode_of(bundle);
  EXPECT_EQ(run_in_child([&] {
              become_ordinary_user();
              return save(bundle, {"new"});
            }),
            0);
  EXPECT_EQ(inode_of(bundle), before);
  EXPECT_EQ(fs::status(bundle).permissions(),
            fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  // Readable again for its owner, who may be the one running the test.
  fs::permissions(bundle, fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  EXPECT_EQ(attribute_of(bundle, "user.note"), "kept");
}

// Where the file system has no unnamed files, the replacement is a temporary named beside the
// file, never a name the bundle list shows, and locked while it is written, so that no other
// save sweeps it away.
TEST_F(FileWritingTest, WithoutUnnamedFilesTheReplacementIsANamedTemporaryLockedWhileWritten) {
  write_whole_file(bundle, "old\r\n");
  const ino_t before = inode_of(bundle);
  const int result = run_with({"named", false}, [&] {
    FileWrite writing;
    if (!start_writing(bundle, writing)) return 1;
    write_line(writing, "new");
    const std::vector<std::string> names = names_in("tiles");
    const std::string temporary = "tiles/" + names.front();
    const bool beside = names.size() == 2 && names.front().rfind(temporary_prefix, 0) == 0 &&
                        names.front().find(".zelk") == std::string::npos;
    const int other_open = open(temporary.c_str(), O_RDONLY);
    const bool locked =
        other_open >= 0 && flock(other_open, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(other_open);
    finish_writing(writing);
    return (beside ? 0 : 2) | (locked ? 0 : 4) | (pending_error() == 0 ? 0 : 8);
  });
  EXPECT_EQ(result, 0) << "2: no temporary beside the file, 4: not locked, 8: an error";
  EXPECT_NE(inode_of(bundle), before);
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  EXPECT_EQ(names_in("tiles"), std::vector<std::string>{"b.zelk"});
}

// Where the file system has neither unnamed files nor locks, a temporary could not be told
// from a leftover: a file there is written in place, a new file is refused (73, "Advanced
// feature unavailable"), and no temporary is left.
TEST_F(FileWritingTest, WithoutUnnamedFilesAndLocksAFileIsWrittenInPlaceAndNoTemporaryLeft) {
  write_whole_file(bundle, "old\r\n");
  const ino_t before = inode_of(bundle);
  const int result = run_with({"named", false}, [&] {
    if (!refuse_file_locks()) return cannot_refuse;
    const int existing = save(bundle, {"new"});
    const int created = save("tiles/new.zelk", {"new"});
    return (existing == 0 ? 0 : 2) | (created == error_advanced_feature_unavailable ? 0 : 4);
  });
  EXPECT_EQ(result, 0) << "2: the file not saved, 4: the new file not refused with 73";
  EXPECT_EQ(inode_of(bundle), before);
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  EXPECT_EQ(names_in("tiles"), std::vector<std::string>{"b.zelk"});
}

// A replacement is unnamed only where it can be named at the close: straight from its
// descriptor for the superuser, through /proc for anyone. Without /proc an ordinary user's
// replacement is named from the start. Each save replaces the file and leaves no temporary.
TEST_F(FileWritingTest, AReplacementIsUnnamedOnlyWhereItCanBeNamedAtTheClose) {
  struct Case {
    std::string name;
    bool ordinary;
    bool without_proc;
    bool unnamed;
  };
  const std::vector<Case> cases = {
      {"the superuser without /proc", false, true, true},
      {"an ordinary user without /proc", true, true, false},
      {"an ordinary user refused links from a descriptor", true, false, true},
  };
  give_tiles_to_ordinary_user();
  bool without_mounts = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_old_bundle_of_ordinary_user();
    const ino_t before = inode_of(bundle);
    const auto body = [&] {
      if (c.ordinary) become_ordinary_user();
      if (!c.without_proc && !refuse_links_from_descriptors()) return cannot_refuse;
      FileWrite writing;
      if (!start_writing(bundle, writing)) return 1;
      write_line(writing, "new");
      const bool kind_as_expected = names_in("tiles").size() == (c.unnamed ? 1u : 2u);
      finish_writing(writing);
      return (kind_as_expected ? 0 : 2) | (pending_error() == 0 ? 0 : 4);
    };
    // A disk of its own over /proc hides it from the child.
    const int result = c.without_proc ? run_on_own_disk("/proc", "size=4k", body) : run_in_child(body);
    if (result == cannot_mount) {  // the case with /proc runs all the same
      without_mounts = true;
      continue;
    }
    EXPECT_EQ(result, 0) << "2: not the kind of replacement expected, 4: an error";
    EXPECT_NE(inode_of(bundle), before) << "not replaced";
    EXPECT_EQ(read_whole_file(bundle), "new\r\n");
    EXPECT_EQ(names_in("tiles"), std::vector<std::string>{"b.zelk"});
  }
  if (without_mounts) SKIP_FOR_WANT_OF(need_mounts);
}

// A save killed while it writes its replacement: an unnamed one goes with the process, a
// named one stays, unlocked, until the next save in the folder removes it.
TEST_F(FileWritingTest, WhatAKilledSaveLeavesTheNextSaveRemoves) {
  for (const ReplacementKind& kind : replacement_kinds) {
    SCOPED_TRACE(kind.name);
    write_whole_file(bundle, "old\r\n");
    const int killed = run_with(kind, [&] {
      FileWrite writing;
      start_writing(bundle, writing);
      for (const std::string& line : lines_of('w', 2000)) write_line(writing, line);
      raise(SIGKILL);
      return 0;
    });
    EXPECT_EQ(killed, -1);
    EXPECT_EQ(read_whole_file(bundle), "old\r\n");
    const std::vector<std::string> left = names_in("tiles");
    EXPECT_EQ(left.size(), kind.unnamed ? 1u : 2u);
    EXPECT_EQ(left.front().rfind(kind.unnamed ? "b.zelk" : temporary_prefix, 0), 0u) << left.front();

    EXPECT_EQ(run_with(kind, [&] { return save(bundle, {"new"}); }), 0);
    EXPECT_EQ(names_in("tiles"), std::vector<std::string>{"b.zelk"});
    EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  }
}

// A save removes from its folder each temporary of the program that no save holds locked, and
// nothing else: not a temporary locked by a save still writing it (here on another open of
// it), not what only looks like one, and not what a link named like one leads to.
TEST_F(FileWritingTest, ASaveRemovesTheTemporariesNoSaveHoldsLockedAndNothingElse) {
  int lock = -1;
  const auto plain = [](const std::string& path) { write_whole_file(path, "left"); };
  const auto locked = [&](const std::string& path) {
    write_whole_file(path, "being written");
    lock = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
  };
  const auto folder = [](const std::string& path) { fs::create_directory(path); };
  const auto link = [](const std::string& path) { fs::create_symlink("../outside", path); };
  struct Leftover {
    std::string name;
    std::function<void(const std::string& path)> make;
    bool removed;
  };
  const std::vector<Leftover> leftovers = {
      {".tarnwick-write-Ab12Cd", plain, true},   {".tarnwick-write-Ef34Gh", locked, false},
      {".tarnwick-write-Ij56Kl", folder, false}, {".tarnwick-write-Mn78Op", link, false},
      {".tarnwick-write-Qr90", plain, false},    {".tarnwick-write-St-2Uv", plain, false},
      {"b.tarnwick-write-Wx12Yz", plain, false},
  };
  write_whole_file("outside", "outside");
  write_whole_file(bundle, "old\r\n");
  for (const Leftover& leftover : leftovers)
    ASSERT_NO_FATAL_FAILURE(leftover.make("tiles/" + leftover.name));
  EXPECT_EQ(save(bundle, {"new"}), 0);
  for (const Leftover& leftover : leftovers)
    EXPECT_EQ(fs::exists(fs::symlink_status("tiles/" + leftover.name)), !leftover.removed)
        << leftover.name;
  EXPECT_EQ(read_whole_file("outside"), "outside");
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  close(lock);
}

// A sweep that runs between a named temporary's creation and its lock takes its name: the save
// sees that once it holds the lock, and makes another temporary.
TEST_F(FileWritingTest, ASweepBeforeATemporaryIsLockedDoesNotTakeTheSave) {
  write_whole_file(bundle, "old\r\n");
  const int result = run_with({"named", false}, [&] {
    bool swept = false;
    before_next_lock = [&] {
      swept = names_in("tiles").size() == 2;
      const int tiles = open("tiles", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      sweep_temporaries(tiles);
      close(tiles);
      swept = swept && names_in("tiles").size() == 1;
    };
    const int error = save(bundle, {"new"});
    return (swept ? 0 : 2) | (error == 0 ? 0 : 4);
  });
  EXPECT_EQ(result, 0) << "2: no temporary swept before its lock, 4: the save failed";
  EXPECT_EQ(read_whole_file(bundle), "new\r\n");
  EXPECT_EQ(names_in("tiles"), std::vector<std::string>{"b.zelk"});
}

// A file of the tiles folder that is a mount of its own (a single file mounted over it, as
// containers do), from the tiles folder's disk or another: no rename can replace it, so it is
// written in place.
TEST_F(FileWritingTest, AFileThatIsAMountOfItsOwnIsWrittenInPlace) {
  struct MountCase {
    std::string name;
    std::string source;  // the file mounted over the bundle
  };
  const std::vector<MountCase> cases = {{"from the same disk", "tiles/source"},
                                        {"from another disk", "source"}};
  for (const ReplacementKind& kind : replacement_kinds)
    for (const MountCase& c : cases) {
      SCOPED_TRACE(kind.name + ", " + c.name);
      write_whole_file("source", "old\r\n");
      const int result = run_on_own_tiles_disk(kind, "size=64k", [&] {
        write_whole_file(bundle, "under\r\n");
        write_whole_file("tiles/source", "old\r\n");
        if (mount(c.source.c_str(), bundle.c_str(), nullptr, MS_BIND, nullptr) != 0) return cannot_mount;
        const ino_t before = inode_of(bundle);
        const bool in_place = save(bundle, {"new"}) == 0 && inode_of(bundle) == before &&
                              read_whole_file(c.source) == "new\r\n";
        const std::vector<std::string> names = names_in("tiles");
        umount(bundle.c_str());
        const bool under_kept = read_whole_file(bundle) == "under\r\n";
        return (in_place ? 0 : 2) | (under_kept ? 0 : 4) |
               (names == std::vector<std::string>{"b.zelk", "source"} ? 0 : 8);
      });
      if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
      EXPECT_EQ(result, 0)
          << "2: not written in place, 4: the file under the mount changed, 8: names left";
    }
}

// A rename refused for a reason the open could not know (here a file mounted over the old one
// after the open) fails the save with 75: the old file stays whole, and the replacement is gone.
TEST_F(FileWritingTest, ARenameRefusedAfterTheOpenKeepsTheOldFileAndLeavesNoReplacement) {
  for (const ReplacementKind& kind : replacement_kinds) {
    SCOPED_TRACE(kind.name);
    const int result = run_on_own_tiles_disk(kind, "size=64k", [&] {
      write_whole_file(bundle, "old\r\n");
      write_whole_file("tiles/source", "mounted\r\n");
      FileWrite writing;
      if (!start_writing(bundle, writing)) return 1;
      write_line(writing, "new");
      if (mount("tiles/source", bundle.c_str(), nullptr, MS_BIND, nullptr) != 0) return cannot_mount;
      finish_writing(writing);
      const bool reported = pending_error() == error_path_file_access;
      const bool mounted_kept = read_whole_file(bundle) == "mounted\r\n";
      umount(bundle.c_str());
      const bool old_kept = read_whole_file(bundle) == "old\r\n";
      return (reported ? 0 : 2) | (mounted_kept && old_kept ? 0 : 4) |
             (names_in("tiles") == std::vector<std::string>{"b.zelk", "source"} ? 0 : 8);
    });
    if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
    EXPECT_EQ(result, 0) << "2: not reported with 75, 4: a file changed, 8: the replacement left";
  }
}

// The texts of the files in the folder, sorted.
std::vector<std::string> texts_in(const std::string& folder) {
  std::vector<std::string> texts;
  for (const auto& [name, text] : files_in(folder)) texts.push_back(text);
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A save ends in the folder it opened: where the tiles folder is moved away between the open
// and the close and another put in its place, holding a file of the same name that only its
// owner may open (as the superuser, another user's), the file opened gets the new text in the
// moved folder, the other file is untouched, and neither folder keeps anything more.
TEST_F(FileWritingTest, ASaveEndsInTheFolderItOpened) {
  for (const ReplacementKind& kind : replacement_kinds) {
    SCOPED_TRACE(kind.name);
    write_whole_file(bundle, "old\r\n");
    const int result = run_with(kind, [&] {
      FileWrite writing;
      if (!start_writing(bundle, writing)) return 1;
      write_line(writing, "new");
      fs::rename("tiles", "tiles.old");
      fs::create_directory("tiles");
      write_whole_file(bundle, "another's\r\n");
      if (chmod(bundle.c_str(), 0600) != 0 || chown(bundle.c_str(), ordinary_user, ordinary_group) != 0)
        return 1;
      finish_writing(writing);
      return pending_error() == 0 ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: the folders not swapped, 2: an error";
    EXPECT_EQ(files_in("tiles.old"), (std::map<std::string, std::string>{{"b.zelk", "new\r\n"}}));
    EXPECT_EQ(files_in("tiles"), (std::map<std::string, std::string>{{"b.zelk", "another's\r\n"}}));
    struct stat other {};
    ASSERT_EQ(stat(bundle.c_str(), &other), 0);
    EXPECT_EQ(other.st_uid, ordinary_user);
    EXPECT_EQ(other.st_mode & 07777, 0600u);
    fs::remove_all("tiles.old");
    fs::remove_all("tiles");
    fs::create_directory("tiles");
  }
}

// At the close a replacement is renamed over whatever has the file's name in its folder then:
// another file given that name after the open is replaced. But a rename moves whatever has the
// temporary's name: where another file took that name right before the rename (for an unnamed
// replacement, right after it got the name), the save fails (75), the old file stays, and the
// other file keeps the name it took.
TEST_F(FileWritingTest, AtTheCloseTheFilesNameIsReplacedButATakenTemporaryNameFailsTheSave) {
  struct TakenName {
    std::string name;
    bool temporarys;  // the other file takes the temporary's name, not the file's
    int error;
    std::vector<std::string> texts;  // the texts in the tiles folder after the save
  };
  const std::vector<TakenName> cases = {
      {"the file's name", false, 0, {"new\r\n"}},
      {"the temporary's name", true, error_path_file_access, {"old\r\n", "other\r\n"}},
  };
  for (const ReplacementKind& kind : replacement_kinds)
    for (const TakenName& c : cases) {
      SCOPED_TRACE(kind.name + ", another file given " + c.name);
      write_whole_file(bundle, "old\r\n");
      const int result = run_with(kind, [&] {
        const auto take_name = [&] {
          write_whole_file("other", "other\r\n");
          fs::rename("other", c.temporarys ? "tiles/" + temporary_in("tiles") : bundle);
        };
        FileWrite writing;
        if (!start_writing(bundle, writing)) return 1;
        write_line(writing, "new");
        if (c.temporarys && kind.unnamed)
          after_next_link = take_name;
        else
          take_name();
        finish_writing(writing);
        return pending_error() == c.error ? 0 : 2;
      });
      EXPECT_EQ(result, 0) << "2: not the error expected";
      EXPECT_EQ(texts_in("tiles"), c.texts);
      EXPECT_EQ(names_in("tiles").size(), c.texts.size());
      fs::remove_all("tiles");
      fs::create_directory("tiles");
    }
}

// A tiles folder that may be written and searched but not read cannot be opened to be brought
// to disk: a replacement there (the sweep finds nothing to remove) brings its rename to disk
// with the whole of the file's disk, and where the system refuses that too, the save reports
// it (75), its rename made.
TEST_F(FileWritingTest, AReplacementInAFolderThatMayNotBeReadIsBroughtToDiskWithItsDisk) {
  struct SyncCase {
    std::string name;
    bool refused;  // the system refuses to bring the disk to disk
    int error;
  };
  const std::vector<SyncCase> cases = {{"brought to disk", false, 0},
                                       {"the disk refused", true, error_path_file_access}};
  give_tiles_to_ordinary_user();
  for (const ReplacementKind& kind : replacement_kinds)
    for (const SyncCase& c : cases) {
      SCOPED_TRACE(kind.name + ", " + c.name);
      write_old_bundle_of_ordinary_user();
      ASSERT_EQ(chmod("tiles", 0300), 0);
      const ino_t before = inode_of(bundle);
      const int result = run_with(kind, [&] {
        if (c.refused && !refuse_call(__NR_syncfs, EIO)) return cannot_refuse;
        become_ordinary_user();
        synced_files.clear();
        synced_disks.clear();
        const int error = save(bundle, {"new"});
        struct stat tiles {};
        stat("tiles", &tiles);
        const bool on_disk =
            synced_files == std::vector<ino_t>{inode_of(bundle)} &&
            synced_disks == (c.refused ? std::vector<dev_t>{} : std::vector<dev_t>{tiles.st_dev});
        return (error == c.error ? 0 : 2) | (on_disk ? 0 : 4);
      });
      ASSERT_EQ(chmod("tiles", 0700), 0);
      EXPECT_EQ(result, 0) << "2: not the error expected, 4: not the file and then its disk brought "
                              "to disk";
      EXPECT_NE(inode_of(bundle), before) << "not replaced";
      EXPECT_EQ(files_in("tiles"), (std::map<std::string, std::string>{{"b.zelk", "new\r\n"}}));
    }
}

// Makes the image file of a disk whose files may share their data (XFS with reflink), of the
// least size mkfs.xfs makes; false where it cannot.
bool make_copy_on_write_disk(const std::string& image) {
  const int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const bool sized = fd >= 0 && ftruncate(fd, off_t(320) << 20) == 0;
  if (fd >= 0) close(fd);
  return sized &&
         run_in_child(
             [&] {
               execl("/sbin/mkfs.xfs", "mkfs.xfs", "-q", "-m", "reflink=1", image.c_str(), nullptr);
               return 127;
             },
             60) == 0;
}

// Attaches the image file to a free loop device, which lets go of it once no longer used (when
// its mount is gone): the device's descriptor, its path in device, or -1.
int attach_loop_device(const std::string& image, std::string& device) {
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
  int fd = -1;
  // Another process may take the free device first.
  for (int attempt = 0; attempt < 10 && fd < 0 && control >= 0 && backing >= 0; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    device = "/dev/loop" + std::to_string(number);
    fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
    loop_config config{};
    config.fd = unsigned(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (fd >= 0 && ioctl(fd, LOOP_CONFIGURE, &config) != 0) {
      close(fd);
      fd = -1;
    }
  }
  if (control >= 0) close(control);
  if (backing >= 0) close(backing);
  return fd;
}

// Runs body as run_in_child does, with the disk of the image mounted over the tiles folder,
// seen by the child alone and gone with it.
int run_on_copy_on_write_disk(const std::string& image, const std::function<int()>& body) {
  return run_in_child(
      [&] {
        std::string device;
        const int loop = attach_loop_device(image, device);
        if (loop < 0 || !enter_own_mount_namespace() ||
            mount(device.c_str(), "tiles", "xfs", 0, nullptr) != 0)
          return cannot_mount;
        close(loop);
        return body();
      },
      60);
}

// Fills the disk: a file at path takes every block left.
void fill_disk(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  off_t end = 0;
  for (off_t piece = off_t(1) << 30; fd >= 0 && piece >= 4096;)
    if (fallocate(fd, 0, end, piece) == 0)
      end += piece;
    else
      piece /= 2;
  if (fd >= 0) close(fd);
}

// Makes a copy of the file that shares all its data with it; false where the system refuses.
bool share_data(const std::string& file, const std::string& copy) {
  const int from = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const int to = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  const bool shared = from >= 0 && to >= 0 && ioctl(to, FICLONE, from) == 0;
  if (from >= 0) close(from);
  if (to >= 0) close(to);
  return shared;
}

// On a copy-on-write disk (XFS), writing over data a file shares with a copy of it needs room
// of its own, which no reservation gives: a save in place makes the part it writes over the
// file's own before it writes anything. On a disk already full that fails the save (75) with
// the old text whole; a disk that fills up once the room is reserved no longer stops the
// overwrite. The copy keeps the old text either way.
TEST_F(FileWritingTest, OnACopyOnWriteDiskASaveInPlaceMakesTheDataItWritesOverItsOwnFirst) {
  // Loop devices are not open to a user namespace.
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  struct FullCase {
    std::string name;
    bool full_before;  // else the disk fills up right after the room is reserved
    int error;
  };
  const std::vector<FullCase> cases = {
      {"a disk full before the save", true, error_path_file_access},
      {"a disk that fills up once the room is reserved", false, 0},
  };
  const std::string old_text = text_of(lines_of('o', 50000));
  const std::vector<std::string> new_lines = lines_of('n', 50000);
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(make_copy_on_write_disk("disk")) << "mkfs.xfs (xfsprogs) makes the disk";
    const int result = run_on_copy_on_write_disk("disk", [&] {
      write_whole_file(bundle, old_text);
      // A second name has the save write the file in place.
      fs::create_hard_link(bundle, "tiles/second");
      if (!share_data(bundle, "tiles/copy")) return 1;
      const auto fill = [] { fill_disk("tiles/filler"); };
      if (c.full_before)
        fill();
      else
        after_room_reserved = fill;
      const int error = save(bundle, new_lines);
      const bool whole = read_whole_file(bundle) == (c.error == 0 ? text_of(new_lines) : old_text) &&
                         read_whole_file("tiles/copy") == old_text;
      return (error == c.error ? 0 : 2) | (whole ? 0 : 4);
    });
    ASSERT_NE(result, cannot_mount) << "a loop device and a mount need the superuser";
    EXPECT_EQ(result, 0)
        << "1: no copy sharing the data, 2: not the error expected, 4: a file not whole";
    fs::remove("disk");
  }
}

// Sets these inode flags (FS_APPEND_FL, FS_IMMUTABLE_FL) of the folder; false where the system
// refuses.
bool set_folder_flags(const std::string& folder, int flags) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool set = fd >= 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return set;
}

// In a tiles folder that lets no name be removed (append-only or immutable) a replacement could
// never take the old file's place, and a file made there could never be taken back: a file
// there is written in place, a new file is made only where it can be made whole before it gets
// its name (in an append-only folder, with unnamed files), and otherwise refused (70), and no
// save, failed or not, leaves anything behind. Only the superuser may set the folder's flags: a
// user namespace gives no right to them.
TEST_F(FileWritingTest, AFolderThatKeepsItsNamesIsWrittenInPlaceAndGetsNothingMore) {
  if (geteuid() != superuser) SKIP_FOR_WANT_OF(need_superuser);
  struct FlagCase {
    std::string name;
    int flags;
  };
  const std::vector<FlagCase> cases = {{"append-only", FS_APPEND_FL}, {"immutable", FS_IMMUTABLE_FL}};
  for (const ReplacementKind& kind : replacement_kinds)
    for (const FlagCase& c : cases) {
      SCOPED_TRACE(kind.name + ", " + c.name);
      const bool new_files_made = c.flags == FS_APPEND_FL && kind.unnamed;
      const int result = run_on_own_tiles_disk(kind, "size=64k", [&] {
        write_whole_file(bundle, "old\r\n");
        const ino_t before = inode_of(bundle);
        if (!set_folder_flags("tiles", c.flags)) return 1;
        bool in_place = true;
        for (int save_number = 0; save_number < 3; ++save_number)
          in_place = in_place && save(bundle, {"new"}) == 0 && inode_of(bundle) == before;
        in_place = in_place && read_whole_file(bundle) == "new\r\n";
        const int created = save("tiles/new.zelk", {"new"});
        const bool new_as_expected = new_files_made
                                         ? created == 0 && read_whole_file("tiles/new.zelk") == "new\r\n"
                                         : created == error_permission_denied;
        // A new file whose save fails part-way.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int failed = save("tiles/big.zelk", lines_of('w', 100));
        const bool failed_as_expected =
            failed == (new_files_made ? error_path_file_access : error_permission_denied);
        const std::vector<std::string> names = names_in("tiles");
        set_folder_flags("tiles", 0);
        return (in_place ? 0 : 2) | (new_as_expected ? 0 : 4) | (failed_as_expected ? 0 : 8) |
               (names == (new_files_made ? std::vector<std::string>{"b.zelk", "new.zelk"}
                                         : std::vector<std::string>{"b.zelk"})
                    ? 0
                    : 16);
      });
      if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
      EXPECT_EQ(result, 0) << "1: the flags refused, 2: not written in place, 4: the new file not as "
                              "expected, 8: the failed save not reported as expected, 16: other "
                              "names in the folder";
    }
}

// Two copies of the program saving into one folder at once, each sweeping the folder at each
// save: neither takes the other's temporary, even one just made and not locked yet, so every
// save succeeds and nothing is left.
TEST_F(FileWritingTest, CopiesSavingIntoOneFolderAtOnceNeverTakeEachOthersTemporary) {
  const std::vector<std::string> lines = lines_of('c', 10);
  for (const ReplacementKind& kind : replacement_kinds) {
    SCOPED_TRACE(kind.name);
    const int result = run_with(kind, [&] {
      const pid_t other = fork();
      if (other == 0) alarm(10);
      int failed = 0;
      for (int i = 0; i < 200; ++i) failed += save(other == 0 ? "tiles/a.zelk" : bundle, lines) != 0;
      if (other == 0) _exit(failed);
      int status = 0;
      waitpid(other, &status, 0);
      return failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(names_in("tiles"), (std::vector<std::string>{"a.zelk", "b.zelk"}));
  }
}

// On a disk with no free inode no replacement can be made: a file there is written in place,
// and a new file cannot be made at all (75, as for a full disk).
TEST_F(FileWritingTest, WithNoFreeInodeAFileIsWrittenInPlace) {
  for (const ReplacementKind& kind : replacement_kinds) {
    SCOPED_TRACE(kind.name);
    // Two inodes: the folder and the bundle.
    const int result = run_on_own_tiles_disk(kind, "nr_inodes=2", [&] {
      write_whole_file(bundle, "old\r\n");
      const ino_t before = inode_of(bundle);
      const bool full = open("tiles/more", O_WRONLY | O_CREAT | O_CLOEXEC, 0666) < 0 && errno == ENOSPC;
      const bool in_place = save(bundle, {"new"}) == 0 && inode_of(bundle) == before &&
                            read_whole_file(bundle) == "new\r\n";
      const bool refused = save("tiles/new.zelk", {"new"}) == error_path_file_access;
      return (full ? 0 : 2) | (in_place ? 0 : 4) | (refused ? 0 : 8) |
             (names_in("tiles").size() == 1 ? 0 : 16);
    });
    if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
    EXPECT_EQ(result, 0)
        << "2: inodes left, 4: not written in place, 8: the new file not refused with 75, "
           "16: a file left";
  }
}

}  // namespace
