// Copying extended attributes, read whole by name. A file system without extended attributes
// gives each file none.
#include "file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

namespace {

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
    std::string& value = attributes[name];
    const auto get = [&](char* bytes, size_t size) { return fgetxattr(fd, name.c_str(), bytes, size); };
    if (!read_sized(get, value)) return std::nullopt;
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
