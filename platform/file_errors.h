// The error numbers of the file operations that the system refused.
#pragma once

#include <string>

// The error number of an open of path that the system refused with err: 76 when a folder of
// the path is missing, 70 when access is refused (also to follow another user's link in a
// sticky folder), 68 for a device or other file that is not a regular file, 75 when the disk
// has no room for a new file, 73 when no lock can be had (for a new file on a file system with
// neither unnamed files nor locks), 53 for every other refusal (also a link on a disk that
// follows no links: the system refuses it as it does a loop of links).
int open_error(int err, const std::string& path);
// The error number of a read or write that the system refused with err: 70 when access is
// refused, 75 otherwise (a full disk, a file-size limit).
int transfer_error(int err);
