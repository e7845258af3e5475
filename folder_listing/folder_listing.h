// The folder listing: reads the entries of one folder into a list of sub-folder names
// and a list of file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A list of names indexed from 0 to its upper index (size() - 1); a listing fills 1 to count.
using NameList = std::vector<std::string>;

// The folder operations over the system's folder streams, one folder at a time.
int32_t open_folder(const std::string& path);
int next_entry_name_length();
void read_entry(std::string& name, int32_t& kind);
void close_folder();

// Replaces both lists from index 1 on with the folder's sub-folders and files.
void list_folder(const std::string& path, NameList& folder_list, NameList& file_list);
