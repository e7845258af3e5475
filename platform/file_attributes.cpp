// Copying extended attributes, read whole by name, and giving back file capabilities. A file
// system without extended attributes gives each file none.
#include "file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <map>

namespace {

constexpr char capabilities_name[] = "security.capability";

using Attributes = std::map<std::string, std::string>;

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

}  // namespace

bool copy_attributes(int from, int to) {
  const std::optional<Attributes> wanted = attributes_of(from);
  const std::optional<Attributes> present = attributes_of(to);
  if (!wanted || !present) return false;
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
