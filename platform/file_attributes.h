// The extended attributes of a file (ACLs and security labels among them), which a replacement
// takes over from the file it replaces, the file capabilities, which every write clears, and
// the permission bits the system gives a new file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Gives the file open as to exactly the extended attributes of the file open as from: sets
// each one it lacks or holds with another value, and removes any it has that from lacks (one
// it gained from its folder). An ACL among them is set as a change of to's permission bits to
// acl_bits would leave it (its owner's, mask's and everybody else's entries taken from those
// bits), so that setting it grants no one more than those bits do. True when to then holds
// exactly that; false where the system refused any of it, kept to different, or gave an ACL
// in a form of its own.
bool copy_attributes(int from, int to, mode_t acl_bits);
// The open file's capabilities (its security.capability attribute); none where it has none.
std::optional<std::string> capabilities_of(int fd);
// Gives the open file these capabilities again; true when it then holds exactly them, false
// with errno set where not.
bool restore_capabilities(int fd, const std::string& capabilities);
// The permission bits of a file created in the folder with 0666: from the folder's default ACL
// where it has one (the system then leaves the umask aside), else 0666 less the umask.
mode_t new_file_bits(const std::string& folder);
