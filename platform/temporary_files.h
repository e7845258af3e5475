// The temporary files a save writes its replacement into, beside the file it replaces: unnamed
// where the file system allows it and the program can name it once complete (from /proc, or
// by its right to link any open file), and otherwise named (".tarnwick-write-" and six
// letters) from the start, each locked from its creation on; and the sweep that removes the
// temporaries that killed saves left behind, never one that a running save still holds
// locked. A named temporary is published for a forced end, which removes it without taking
// any lock.
#pragma once

#include <string>

// Creates a locked temporary file in the folder, with the permission bits the system gives
// new files: its descriptor, or -1 with errno set, ENOLCK where the file system cannot lock
// it. name receives the temporary's name, or the empty text for an unnamed file.
int create_temporary(const std::string& folder, std::string& name);
// Gives the unnamed temporary open as fd a name in the folder and puts that into name; false
// with errno set, and name unchanged, where the system refused it.
bool name_temporary(int fd, const std::string& folder, std::string& name);
// The named temporary is gone or has taken the old file's place: a forced end leaves it.
void withdraw_temporary();
// Removes the named temporary for a forced end, without taking any lock.
void remove_published_temporary();

// Removes from the folder every temporary of the program that no save holds locked.
void sweep_temporaries(const std::string& folder);
