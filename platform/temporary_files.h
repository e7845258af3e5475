// The temporary files a save writes into (file_writing.h tells when a save makes one): unnamed
// where the file system allows it and the program can name it once complete (from /proc, or by
// its right to link any open file), and otherwise named (".tarnwick-write-" and six letters)
// from the start, each locked from its creation on; and the sweep that removes what killed
// saves left behind. Each is made, named, renamed and removed in the save's folder, held open
// by the save (folder is its descriptor), and a name is one in that folder.
#pragma once

#include <string>

// Creates a locked temporary file in the folder: unnamed with the permission bits the system
// gives new files, or named with bits that let only its owner open it. Its descriptor, or -1
// with errno set, ENOLCK where the file system cannot lock a named one. name receives the
// temporary's name, or the empty text for an unnamed file.
int create_temporary(int folder, std::string& name);
// Creates a locked unnamed temporary in the folder, as create_temporary does; -1 with errno
// set, EOPNOTSUPP where the file system has no unnamed files or the program could not name one.
int create_unnamed_temporary(int folder);
// Gives the unnamed temporary open as fd a temporary's name in the folder and puts that into
// name; false with errno set, and name unchanged, where the system refused it.
bool name_temporary(int fd, int folder, std::string& name);
// Gives the unnamed temporary open as fd the name in the folder, which must be free: a new
// file made there once complete. False with errno set (EEXIST where the name was taken).
bool link_temporary(int fd, int folder, const std::string& name);
// Renames the complete temporary open as fd, of that name, over the target, the old file's
// name. A rename moves whatever has the name, so the name must still lead to the temporary
// written: where it leads to another file, nothing is renamed. False with errno set (EEXIST
// for another file at the name).
bool rename_temporary(int fd, int folder, const std::string& name, const std::string& target);
// Closes a temporary that did not take the old file's place and removes its name, when it has
// one that still leads to it.
void remove_temporary(int fd, int folder, const std::string& name);
// Removes the named temporary a save is writing, for a forced end from another thread, without
// taking any lock.
void remove_temporary_at_forced_end();

// Removes from the folder every temporary of the program that no save holds locked. A folder
// held only as a place (one the program may not read) shows no names, so nothing is removed.
void sweep_temporaries(int folder);
