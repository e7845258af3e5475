// Copying extended attributes, read whole by name, giving back file capabilities, and the
// permission bits of ACLs. A file system without extended attributes gives each file none.
#include "file_attributes.h"

#include <endian.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

namespace {

constexpr char capabilities_name[] = "security.capability";
constexpr char access_acl_name[] = "system.posix_acl_access";
constexpr char default_acl_name[] = "system.posix_acl_default";
constexpr mode_t new_file_request = 0666;

using Attributes = std::map<std::string, std::string>;

// The process's umask, read once as the program is loaded, before any thread runs: reading it
// means setting it, and the program never changes it.
const mode_t creation_mask = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

// Reads a text whose size the call gives when asked with no room, as the attribute calls do;
// false with errno set where the system refused it.
template <typename Call>
bool read_sized(Call call, std::string& text) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    text.resize(size_t(size));
    const ssize_t got = call(text.data(), text.size());
    if (got >= 0) {
      text.resize(size_t(got));
      return true;
    }
    // The attribute grew between the two calls.
    if (errno != ERANGE) return false;
  }
}

// The value of the open file's attribute of that name; none where it has none or the system
// refused to give it.
std::optional<std::string> attribute_of(int fd, const char* name) {
  std::string value;
  if (!read_sized([&](char* bytes, size_t size) { return fgetxattr(fd, name, bytes, size); }, value))
    return std::nullopt;
  return value;
}

// The open file's attributes by name; none where the system refused to give them.
std::optional<Attributes> attributes_of(int fd) {
  std::string names;
  if (!read_sized([fd](char* list, size_t size) { return flistxattr(fd, list, size); }, names))
    return errno == ENOTSUP ? std::optional<Attributes>(Attributes{}) : std::nullopt;
  Attributes attributes;
  // The list holds each name followed by a NUL byte.
  for (size_t start = 0; start < names.size();) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    const std::optional<std::string> value = attribute_of(fd, name.c_str());
    if (!value) return std::nullopt;
    attributes[name] = *value;
  }
  return attributes;
}

// The stored form of an ACL: a little-endian version word, then entries of a 16-bit tag, 16-bit
// permissions and a 32-bit id.
constexpr uint32_t acl_version = 2;
constexpr size_t acl_header_size = 4;
constexpr size_t acl_entry_size = 8;
constexpr uint16_t acl_owner = 0x01, acl_owning_group = 0x04, acl_mask = 0x10, acl_others = 0x20;

// Where the permissions of the three entries of the ACL that a file's permission bits stand
// for lie in its stored form, in the order of those bits in a mode from the lowest: everybody
// else's, the mask's (the owning group's where it has no mask), the owner's. None for a text
// not in the stored form.
std::optional<std::array<size_t, 3>> mode_entries(const std::string& acl) {
  uint32_t version = 0;
  if (acl.size() < acl_header_size || (acl.size() - acl_header_size) % acl_entry_size != 0) return {};
  std::memcpy(&version, acl.data(), sizeof version);
  if (le32toh(version) != acl_version) return {};
  size_t others = 0, owning_group = 0, mask = 0, owner = 0;
  for (size_t at = acl_header_size; at < acl.size(); at += acl_entry_size) {
    uint16_t tag = 0;
    std::memcpy(&tag, acl.data() + at, sizeof tag);
    const size_t permissions = at + sizeof tag;
    switch (le16toh(tag)) {
      case acl_others: others = permissions; break;
      case acl_owning_group: owning_group = permissions; break;
      case acl_mask: mask = permissions; break;
      case acl_owner: owner = permissions; break;
    }
  }
  // No entry lies at 0, inside the version word.
  const size_t group = mask != 0 ? mask : owning_group;
  if (others == 0 || group == 0 || owner == 0) return {};
  return std::array<size_t, 3>{others, group, owner};
}

uint16_t permissions_at(const std::string& acl, size_t place) {
  uint16_t permissions = 0;
  std::memcpy(&permissions, acl.data() + place, sizeof permissions);
  return le16toh(permissions);
}

// The permission bits the ACL gives a file; none for a text not in the stored form.
std::optional<mode_t> acl_bits(const std::string& acl) {
  const auto places = mode_entries(acl);
  if (!places) return {};
  mode_t bits = 0;
  for (size_t entry = 0; entry < 3; ++entry)
    bits |= mode_t(permissions_at(acl, (*places)[entry]) & 7) << (3 * entry);
  return bits;
}

// The ACL as a change of the file's permission bits to these leaves it; none for a text not in
// the stored form.
std::optional<std::string> acl_with_bits(std::string acl, mode_t bits) {
  const auto places = mode_entries(acl);
  if (!places) return {};
  for (size_t entry = 0; entry < 3; ++entry) {
    const uint16_t permissions = htole16(uint16_t((bits >> (3 * entry)) & 7));
    std::memcpy(acl.data() + (*places)[entry], &permissions, sizeof permissions);
  }
  return acl;
}

}  // namespace

bool copy_attributes(int from, int to, mode_t acl_bits) {
  std::optional<Attributes> wanted = attributes_of(from);
  const std::optional<Attributes> present = attributes_of(to);
  if (!wanted || !present) return false;
  if (const auto acl = wanted->find(access_acl_name); acl != wanted->end()) {
    const std::optional<std::string> narrowed = acl_with_bits(acl->second, acl_bits);
    if (!narrowed) return false;
    acl->second = *narrowed;
  }
  for (const auto& [name, value] : *present)
    if (wanted->count(name) == 0 && fremovexattr(to, name.c_str()) != 0) return false;
  for (const auto& [name, value] : *wanted) {
    const auto found = present->find(name);
    if ((found == present->end() || found->second != value) &&
        fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  // The system may store a value in a form of its own, or drop one without a word.
  return attributes_of(to) == wanted;
}

std::optional<std::string> capabilities_of(int fd) { return attribute_of(fd, capabilities_name); }

bool restore_capabilities(int fd, const std::string& capabilities) {
  if (fsetxattr(fd, capabilities_name, capabilities.data(), capabilities.size(), 0) != 0) return false;
  if (capabilities_of(fd) == capabilities) return true;
  errno = EPERM;
  return false;
}

mode_t new_file_bits(const std::string& folder) {
  std::string acl;
  const auto read = [&](char* bytes, size_t size) {
    return getxattr(folder.c_str(), default_acl_name, bytes, size);
  };
  if (read_sized(read, acl))
    if (const std::optional<mode_t> bits = acl_bits(acl)) return *bits & new_file_request;
  return new_file_request & ~creation_mask;
}
