// Writing a text file: the rules of a save, told here once.
//
// The path is opened as any open of it by this user is: the system follows its links under its
// own rules, and a link it refuses to follow refuses the save. The file written is the one that
// open reached, and the name it has is the last one of the chain of links. The folder of that
// name is opened right after the file and held until the save ends, and every later step in it
// is made through that descriptor: the check that the name leads to that very file (a
// replacement beside it needs that), the sweep, the temporary, its name, the rename, a removal
// and bringing the folder to disk. A folder moved away and another put in its place during the
// save so leave the save in the folder it opened. A folder that may be written and searched but
// not read is held as a place alone: the sweep finds nothing there, and at the close the whole
// file system of the file is brought to disk (syncfs), as the folder cannot be.
//
// A file is written one of three ways, chosen at its open, before any line is written:
// - A replacement, for a new file, and for a file with one name that is not a mount of its own,
//   in a folder that lets the program create a file and rename it over this one and lets names
//   be removed (not append-only or immutable). The replacement is a temporary beside the file
//   (temporary_files.h). At the open it takes over the old file's owner, group, extended
//   attributes and permission bits, the bits narrowed to its owner's: where it cannot take them
//   all, or the system refuses to create it for want of room (no free inode) or the folder
//   cannot lock it, the file is written in place; a new file that the folder can neither lock
//   nor make unnamed is refused. Its lines go to the system 64 KiB at a time, and a write that
//   fails (a full disk) fails the save. At the close, once every write succeeded, it gets its
//   final bits and capabilities and is brought to disk; its name must still lead to it (a
//   rename moves whatever has the name), and it is renamed over whatever has the old file's
//   name then, and the folder is brought to disk. A replacement that fails on the way is
//   removed, and the old file stays whole.
// - In place, everywhere else: the lines are kept until the close; there the new text is
//   checked against the file-size limit, the part of the old text it writes over is made the
//   file's own where the file shares it with a copy of it (a copy-on-write disk would need new
//   room to write there), its room is reserved on disk, and only then it is written over the
//   old text from its start; the file is cut to its length, gets back the set-ID bits and
//   capabilities writing cleared, and is brought to disk. A text that does not fit leaves the
//   old one.
// - A new file in a folder that lets no name be removed: a file made there could never be taken
//   back, so it is an unnamed temporary that gets the file's name only at the close, once
//   complete and on disk; where the file system cannot give it one, the file is refused.
//
// A stop drops a file being written, and a forced end from another thread (host_calls.h) writes
// nothing more to it: a replacement is removed, and the old file kept either way.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host_calls.h"  // drop_writing_at_forced_end

// The three ways a file is written (above).
enum class WriteWay { in_place, replacement, new_name };

// A file being written. Each field has its default, so that where one is made (by designated
// initialisers) only the fields that way needs are named.
struct FileWrite {
  int fd = -1;
  int folder = -1;     // the folder of the file written, held from the open
  std::string name{};  // the file's name there, which the close gives: the last of a chain of links
  WriteWay way = WriteWay::in_place;
  std::string temporary{};  // a replacement's name in the folder; empty while it has none
  mode_t mode = 0;          // the permission bits it ends with: the old file's, or a new file's
  // The old file's capabilities, which writing clears and the close gives back.
  std::optional<std::string> capabilities{};
  std::string buffer{};  // the lines not handed to the system yet: all of them when in place
  bool failed = false;   // a write failed: only the first failure is reported
};

// Opens the file at path for writing into file; false after raising the open's error.
bool start_writing(const std::string& path, FileWrite& file);
// Adds the text and CR LF.
void write_line(FileWrite& file, const std::string& text);
// Writes the rest and brings the file to disk, or keeps the old one where that failed.
void finish_writing(FileWrite& file);
// Drops the file being written at a stop, on the logic thread.
void drop_writing_at_stop(FileWrite& file);
