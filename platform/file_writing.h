// A text file being written. A save replaces the file by a new one written beside it where
// the replacement keeps everything the old file had: its lines go to the system 64 KiB at a
// time, and the replacement takes the old file's place only when it is closed after every
// write succeeded. Otherwise the file is written in place: its lines are kept until the close,
// and the old content stays until the new text is complete and known to fit.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host_calls.h"  // abandon_writing, for an end forced from another thread

struct FileWrite {
  int fd = -1;
  std::string target;     // the file written: a link's final target
  bool in_place = false;  // the target itself is written, at the close; else a replacement
  std::string temporary;  // the replacement's name; empty while it has none
  mode_t mode = 0;        // the old file's permission bits; 0 for a new file
  // The old file's capabilities, which writing clears and the close gives back.
  std::optional<std::string> capabilities;
  std::string buffer;     // the lines not handed to the system yet: all of them when in place
  bool failed = false;    // a write failed: only the first failure is reported
};

// Opens the file at path for writing into file; false after raising the open's error.
bool start_writing(const std::string& path, FileWrite& file);
// Adds the text and CR LF.
void write_line(FileWrite& file, const std::string& text);
// Writes the rest, gives back what writing cleared (set-ID bits, capabilities) and brings the
// file to disk: a replacement then takes the old file's place, or is removed when a write or
// that failed; a file written in place gets its new text, or keeps its old one when the new
// text does not fit.
void finish_writing(FileWrite& file);
// Drops the file at a stop: a replacement is removed, and the old file kept either way.
void drop_writing(FileWrite& file);
