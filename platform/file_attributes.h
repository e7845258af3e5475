// The extended attributes of a file (ACLs and security labels among them), which a replacement
// takes over from the file it replaces, and the file capabilities, which every write clears.
#pragma once

#include <optional>
#include <string>

// Gives the file open as to exactly the extended attributes of the file open as from: sets
// each one it lacks or holds with another value, and removes any it has that from lacks (one
// it gained from its folder). True when to then holds exactly from's attributes; false where
// the system refused any of that or kept to different.
bool copy_attributes(int from, int to);
// The open file's capabilities (its security.capability attribute); none where it has none.
std::optional<std::string> capabilities_of(int fd);
// Gives the open file these capabilities again; true when it then holds exactly them, false
// with errno set where not.
bool restore_capabilities(int fd, const std::string& capabilities);
