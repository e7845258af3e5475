// What the file layer asks of a path before it opens anything: whether it can name a file at
// all, the folder it lies in and its name there, and whether that folder is there; and, once a
// file is open, whether a name in a folder still leads to it.
#pragma once

#include <string>

// False for a name that no file can have: the empty name, or one holding a NUL byte (the
// system would read it only up to that byte, and so open another file).
bool names_a_file(const std::string& path);
// The folder part of the path: "." for a bare name, "/" for a name right under the root.
std::string folder_of(const std::string& path);
// The last part of the path: the name it has in its folder.
std::string name_in_folder(const std::string& path);
// True when the folder of the path does not exist or is not a folder.
bool folder_is_missing(const std::string& path);
// True when the name (in the open folder at, not followed when it is a link) leads to the
// regular file open as fd.
bool name_leads_to(int at, const char* name, int fd);
