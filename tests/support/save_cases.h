// The situations a save meets as an ordinary user, shared by the file layer's tests and the
// program's end-to-end tests: where a replacement could not keep a file, so that it must be
// written in place, and where a replacement keeps everything. And what a file keeps, and the
// two ways a save can take with a file.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "machine_needs.h"

constexpr uid_t superuser = 0;
// The user the tests save as, and its group: for the superuser, whose own files stand for
// another user's, the user nobody; for anyone else the user running the tests.
inline const uid_t ordinary_user = geteuid() == superuser ? 65534 : geteuid();
inline const gid_t ordinary_group = geteuid() == superuser ? 65534 : getegid();

// The group a test gives the files and folders of this owner: the ordinary user's own group,
// else the group of the owner's number.
inline gid_t group_of(uid_t owner) { return owner == ordinary_user ? ordinary_group : gid_t(owner); }

// Gives up the rights of the superuser, who may write read-only files, and its groups, or the
// capabilities an ordinary user has in a user namespace of its own: for a child process of a
// test.
inline void become_ordinary_user() {
  const bool given_up =
      geteuid() == superuser
          ? setgroups(0, nullptr) == 0 && setgid(ordinary_group) == 0 && setuid(ordinary_user) == 0
          : drop_capabilities();
  if (!given_up) _exit(99);
}

// The value of the file's extended attribute of that name; the empty text when it has none.
inline std::string attribute_of(const std::string& file, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = getxattr(file.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : size_t(size));
  return value;
}

// What a save must keep of a file: its owner, group and permission bits, its number of names,
// the extended attribute user.note and its ACL (as the system stores it).
struct KeptTraits {
  uid_t owner;
  gid_t group;
  mode_t mode;
  nlink_t names;
  std::string note;
  std::string acl;

  static KeptTraits of(const std::string& file) {
    struct stat status {};
    stat(file.c_str(), &status);
    return {status.st_uid,
            status.st_gid,
            status.st_mode,
            status.st_nlink,
            attribute_of(file, "user.note"),
            attribute_of(file, "system.posix_acl_access")};
  }
  // The same with these mode bits cleared.
  KeptTraits without(mode_t bits) const {
    KeptTraits changed = *this;
    changed.mode &= ~bits;
    return changed;
  }
  bool operator==(const KeptTraits&) const = default;
  friend void PrintTo(const KeptTraits& k, std::ostream* out) {
    *out << "owner " << k.owner << ", group " << k.group << ", mode " << std::oct << k.mode << std::dec
         << ", " << k.names << " names, note \"" << k.note << "\", ACL of " << k.acl.size() << " bytes";
  }
};

// An ACL in the form the system stores it as an extended attribute: the owner and the user
// given may read and write, everybody else read.
inline std::string acl_granting(uint32_t user) {
  struct Entry {
    uint16_t tag, permissions;
    uint32_t id;
  };
  constexpr uint32_t no_id = ~0u;
  // The owner, the user, the owning group, the mask, everybody else.
  const Entry entries[] = {
      {0x01, 6, no_id}, {0x02, 6, user}, {0x04, 4, no_id}, {0x10, 6, no_id}, {0x20, 4, no_id}};
  const uint32_t version = 2;
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

// File capabilities in the form the system stores them as an extended attribute: the one
// capability of this number permitted and effective.
inline std::string capabilities_granting(unsigned capability) {
  constexpr uint32_t revision_2 = 0x02000000, effective = 0x1;
  const uint32_t words[] = {revision_2 | effective, 1u << capability, 0, 0, 0};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// Gives the file a second name, a hard link named as the file with ".second" added, in the
// folder given or else in the file's own; gives the second name's path.
inline std::string give_second_name(const std::string& file, std::filesystem::path folder = {}) {
  const std::filesystem::path path(file);
  if (folder.empty()) folder = path.parent_path();
  const std::string second = (folder / path.filename()).string() + ".second";
  std::filesystem::create_hard_link(file, second);
  return second;
}

// One situation: the folder's mode and owner, the saved files' owner (and group), what more
// each file or its folder has, whether the save writes the files in place, and the mode bits
// that the system itself clears when this user writes such a file, whichever way.
struct SaveCase {
  std::string name;
  mode_t folder_mode;
  uid_t folder_owner;
  uid_t files_owner;
  std::function<void(const std::string& file)> extra;
  bool in_place;
  mode_t cleared_bits = 0;
  // True when the folder or the files belong to a user other than the one saving: only the
  // superuser can give them to another.
  bool needs_another_user() const {
    return folder_owner != ordinary_user || files_owner != ordinary_user;
  }
  friend void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }
};

// The two ways a save writes a file it could replace: replaced, or in place because the file
// has a second name, which makes even the superuser write it in place.
struct SaveWay {
  std::string name;
  bool second_name;
  friend void PrintTo(const SaveWay& w, std::ostream* out) { *out << w.name; }
};
inline const std::vector<SaveWay> save_ways = {{"Replaced", false}, {"InPlace", true}};

inline std::vector<SaveCase> save_cases() {
  const auto nothing_more = [](const std::string&) {};
  const auto second_name = [](const std::string& file) { give_second_name(file); };
  const auto user_attribute = [](const std::string& file) {
    ASSERT_EQ(setxattr(file.c_str(), "user.note", "kept", 4, 0), 0);
  };
  const auto acl = [](const std::string& file) {
    const std::string bytes = acl_granting(1234);
    ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0), 0);
  };
  const auto folder_default_acl = [](const std::string& file) {
    const std::string bytes = acl_granting(1234);
    const std::string folder = std::filesystem::path(file).parent_path();
    ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_default", bytes.data(), bytes.size(), 0), 0);
  };
  const auto private_file = [](const std::string& file) { ASSERT_EQ(chmod(file.c_str(), 0600), 0); };
  // Its owner is in its group, so the bit may be kept; every write clears it all the same.
  const auto set_group_id = [](const std::string& file) { ASSERT_EQ(chmod(file.c_str(), 02775), 0); };
  const auto set_group_id_and_second_name = [=](const std::string& file) {
    set_group_id(file);
    second_name(file);
  };
  // Of a group its owner is not in, which it gets in a set-group-ID folder of that group.
  const auto foreign_set_group_id = [](const std::string& file) {
    ASSERT_EQ(chown(file.c_str(), uid_t(-1), superuser), 0);
    ASSERT_EQ(chmod(file.c_str(), 02666), 0);
  };
  return {
      {"FolderNotWritable", 0555, superuser, superuser, nothing_more, true},
      {"StickyFolderWithFilesOfAnotherUser", 01777, superuser, superuser, nothing_more, true},
      {"SharedFolderWithFilesOfAnotherUser", 0777, superuser, superuser, nothing_more, true},
      {"FilesWithASecondName", 0755, ordinary_user, ordinary_user, second_name, true},
      {"SetGroupIdFilesOfAGroupTheUserIsNotIn", 02777, superuser, ordinary_user, foreign_set_group_id,
       true, S_ISGID},
      {"FilesWithAUserAttributeAreReplaced", 0755, ordinary_user, ordinary_user, user_attribute, false},
      {"FilesWithAnAclAreReplaced", 0755, ordinary_user, ordinary_user, acl, false},
      {"FolderWithADefaultAclGivesNoAclToReplacements", 0755, ordinary_user, ordinary_user,
       folder_default_acl, false},
      {"OwnSetGroupIdFilesAreReplaced", 0755, ordinary_user, ordinary_user, set_group_id, false},
      {"OwnSetGroupIdFilesWithASecondNameKeepTheBit", 0755, ordinary_user, ordinary_user,
       set_group_id_and_second_name, true},
      {"OwnFilesInAnOwnFolderAreReplaced", 0755, ordinary_user, ordinary_user, nothing_more, false},
      {"OwnFilesInAStickyFolderAreReplaced", 01777, superuser, ordinary_user, nothing_more, false},
      {"OwnFilesInASetGroupIdFolderAreReplaced", 02775, ordinary_user, ordinary_user, nothing_more,
       false},
      {"PrivateFilesAreReplaced", 0755, ordinary_user, ordinary_user, private_file, false},
  };
}
