// Where the program file lies.
#include "program_folder.h"

#include <string_view>

std::vector<std::filesystem::path> program_folder_choices(const std::filesystem::path& running_file,
                                                          const char* started_as) {
  std::vector<std::filesystem::path> folders;
  // An empty running_file has no parent path, so then only the started-as folder can be offered,
  // or nothing at all.
  if (running_file.has_parent_path()) folders.push_back(running_file.parent_path());
  // Only a path with a slash tells a folder: "bin/tool" gives "bin" and "./tool" gives ".", while
  // a bare "tool" adds nothing.
  if (started_as != nullptr && std::string_view(started_as).find('/') != std::string_view::npos)
    folders.push_back(std::filesystem::path(started_as).parent_path());
  return folders;
}
