// The system's folder streams and file status, as the folder listing walks them.
#pragma once

#include <string>

struct FolderStream;

// A stream over the folder's entries, or nullptr for an empty, missing or non-folder path.
FolderStream* open_dir_stream(const std::string& path);
// The next entry's name ("." and ".." included); false at the end.
bool read_dir_entry(FolderStream* stream, std::string& name);
void close_dir_stream(FolderStream* stream);
// True when the status of path could be read; is_directory tells its file type.
bool stat_path(const std::string& path, bool& is_directory);
