// What the tests read of a folder and its files: the names a folder holds, its files with
// their contents, a file's inode, and the prefix of the names the file layer gives the temporary files
// of a save, with the temporary a folder holds.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "whole_file.h"

constexpr char temporary_prefix[] = ".tarnwick-write-";

// The inode of the file at the path, links followed; 0 when there is none.
inline ino_t inode_of(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_ino;
}

// The names in the folder, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The name of the program's temporary in the folder; the empty text where it holds none.
inline std::string temporary_in(const std::string& folder) {
  for (const std::string& name : names_in(folder))
    if (name.rfind(temporary_prefix, 0) == 0) return name;
  return "";
}

// The files in the folder by name, each with its contents.
inline std::map<std::string, std::string> files_in(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = read_whole_file(entry.path().string());
  return files;
}
