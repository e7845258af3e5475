// Reading and writing a whole file in one go, for the bytes a test expects or sets up.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The file's bytes; the empty text for a file that cannot be read.
inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_whole_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
