// Where the program file lies: every path of the tool is relative to that folder.
#pragma once

#include <filesystem>
#include <vector>

// The folders that may hold the program file, in the order to try them: the folder of the
// file the process runs (running_file, empty when the system cannot tell it), then the folder
// of the path the program was started by (argv[0], null when there is none), when that path
// has one: a bare name was looked up on PATH and tells no folder.
std::vector<std::filesystem::path> program_folder_choices(const std::filesystem::path& running_file,
                                                          const char* started_as);
