// The situations a save meets as an ordinary user, shared by the file layer's tests and the
// program's end-to-end tests: where a replacement could not keep a file, so that it must be
// written in place, and where a replacement keeps everything. And what a file keeps.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

constexpr uid_t superuser = 0;
constexpr uid_t ordinary_user = 65534;

// What a save must keep of a file: its owner, group and permission bits, its number of names
// and the extended attribute user.note.
struct KeptTraits {
  uid_t owner;
  gid_t group;
  mode_t mode;
  nlink_t names;
  std::string note;

  static KeptTraits of(const std::string& file) {
    struct stat status{};
    stat(file.c_str(), &status);
    std::string note(64, '\0');
    const ssize_t size = getxattr(file.c_str(), "user.note", note.data(), note.size());
    note.resize(size < 0 ? 0 : size_t(size));
    return {status.st_uid, status.st_gid, status.st_mode, status.st_nlink, note};
  }
  bool operator==(const KeptTraits&) const = default;
  friend void PrintTo(const KeptTraits& k, std::ostream* out) {
    *out << "owner " << k.owner << ", group " << k.group << ", mode " << std::oct << k.mode << std::dec
         << ", " << k.names << " names, note \"" << k.note << "\"";
  }
};

// One situation: the folder's mode and owner, the saved files' owner, what more each file
// has, and whether the save writes it in place.
struct SaveCase {
  std::string name;
  mode_t folder_mode;
  uid_t folder_owner;
  uid_t files_owner;
  std::function<void(const std::string& file)> extra;
  bool in_place;
  friend void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }
};

inline std::vector<SaveCase> save_cases() {
  const auto nothing_more = [](const std::string&) {};
  const auto second_name = [](const std::string& file) {
    std::filesystem::create_hard_link(file, file + ".second");
  };
  const auto extended_attribute = [](const std::string& file) {
    setxattr(file.c_str(), "user.note", "kept", 4, 0);
  };
  return {
      {"FolderNotWritable", 0555, superuser, superuser, nothing_more, true},
      {"StickyFolderWithFilesOfAnotherUser", 01777, superuser, superuser, nothing_more, true},
      {"SharedFolderWithFilesOfAnotherUser", 0777, superuser, superuser, nothing_more, true},
      {"FilesWithASecondName", 0755, ordinary_user, ordinary_user, second_name, true},
      {"FilesWithAnExtendedAttribute", 0755, ordinary_user, ordinary_user, extended_attribute, true},
      {"OwnFilesInAnOwnFolderAreReplaced", 0755, ordinary_user, ordinary_user, nothing_more, false},
      {"OwnFilesInAStickyFolderAreReplaced", 01777, superuser, ordinary_user, nothing_more, false},
  };
}
