// A text file being written. Its lines are buffered and handed to the system 64 KiB at a
// time. Where a replacement keeps everything the old file had, they go to a temporary file
// beside it, which replaces the old file only when it is closed after every write succeeded;
// otherwise the file itself is emptied and written in place.
#pragma once

#include <string>

struct FileWrite {
  int fd = -1;
  std::string target;     // the file written: a link's final target
  std::string temporary;  // the replacement being written; empty when writing in place
  std::string buffer;     // lines not handed to the system yet
  bool failed = false;    // a write failed: only the first failure is reported
};

// Opens the file at path for writing into file; false after raising the open's error.
bool start_writing(const std::string& path, FileWrite& file);
// Adds the text and CR LF.
void write_line(FileWrite& file, const std::string& text);
// Writes the rest and brings the file to disk; a replacement then takes the old file's place,
// or is removed when a write failed.
void finish_writing(FileWrite& file);
// Drops the file at a stop: a replacement is removed and the old file kept; a file written in
// place stays as far as it was written.
void drop_writing(FileWrite& file);

// Drops a file being written without taking any lock, for an end forced from another thread
// while the logic thread may be stuck inside a file operation: the temporary file is removed,
// and no file is written after it, in place or not. The process ends right after.
void abandon_writing();
