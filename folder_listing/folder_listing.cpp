// The folder listing: walks one folder's entries over the platform's folder streams and
// sorts their names into a list of sub-folders and a list of files.
#include "folder_listing.h"

#include <limits>

#include "folder_stream.h"

namespace {

constexpr int32_t kind_folder = 1;
constexpr int32_t kind_file = 2;
constexpr size_t list_step = 100;

// The one folder being walked, between open_folder and close_folder.
FolderStream* open_stream = nullptr;
std::string open_path;
std::string entry_name;
int32_t entry_kind = kind_file;

// Adds a name after the count's last one, growing the list by a step when it is full.
// Counts are 16-bit, so a list takes at most 32767 names; further names of that kind
// are left out rather than wrapping the count.
void add_name(NameList& list, int16_t& count, const std::string& name) {
  if (count == std::numeric_limits<int16_t>::max()) return;
  ++count;
  if (size_t(count) > list.size() - 1) list.resize(list.size() + list_step);
  list[size_t(count)] = name;
}

}  // namespace

int32_t open_folder(const std::string& path) {
  open_stream = open_dir_stream(path);
  if (open_stream == nullptr) return 0;
  open_path = path;
  return -1;
}

int next_entry_name_length() {
  if (open_stream == nullptr || !read_dir_entry(open_stream, entry_name)) {
    entry_name.clear();
    return -1;
  }
  bool is_directory = false;
  const bool status_read = stat_path(open_path + "/" + entry_name, is_directory);
  entry_kind = status_read && is_directory ? kind_folder : kind_file;
  return static_cast<int>(entry_name.size());
}

void read_entry(std::string& name, int32_t& kind) {
  name = entry_name;
  kind = entry_kind;
}

void close_folder() {
  if (open_stream != nullptr) close_dir_stream(open_stream);
  open_stream = nullptr;
  open_path.clear();
  entry_name.clear();
}

void list_folder(const std::string& path, NameList& folder_list, NameList& file_list) {
  folder_list.resize(list_step + 1);
  file_list.resize(list_step + 1);
  int16_t folder_count = 0;
  int16_t file_count = 0;
  if (open_folder(path) != 0) {
    for (int16_t length; (length = static_cast<int16_t>(next_entry_name_length())) >= 0;) {
      std::string name(size_t(length), ' ');
      int32_t kind = 0;
      read_entry(name, kind);
      if (kind & kind_folder)
        add_name(folder_list, folder_count, name);
      else if (kind & kind_file)
        add_name(file_list, file_count, name);
    }
    close_folder();
  }
  folder_list.resize(size_t(folder_count) + 1);
  file_list.resize(size_t(file_count) + 1);
}
