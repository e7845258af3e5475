// Text files through file number 1: opened by relative path, written line by line with CR LF,
// read field by field. Only a regular file is opened (a link is followed): a FIFO, socket or
// device gives 68 at once. A refused open is reported once: after it the file reads as empty
// and takes writes without a report until it is closed or opened again. How a file opened for
// writing is saved, file_writing.h tells.
#pragma once

#include <string>

enum class FileMode { input, output };

// Opens file number 1. A refused open raises 76, 75, 73, 70, 68 or 53 (file_errors.h tells
// which; 53 also for a name holding a NUL byte) and leaves the file refused. An open for writing
// has the process ignore SIGXFSZ, so that a file-size limit fails a write (75) as a full disk
// does instead of ending the process.
void open_file(const std::string& path, FileMode mode);
// True while file number 1 is open (after a successful open, until its close).
bool file_is_open();
// Closes file number 1 (a refused one too); nothing happens when it is not open.
void close_file();
// Writes the text and CR LF; a refused file takes it without a word.
void print_to_file(const std::string& text);
// Reads the next field into field (blanks and tabs skipped, quoted or up to a comma or line end).
// Past the end: the empty text and 62; no file open: 52, open for writing: 54 (field kept); a
// refused file: the empty text without a report.
void input_string_from_file(std::string& field);
// -1 at the end of the readable data, 0 otherwise (and 52 or 54 as for a read); a refused file
// is at its end, so no loop that reads until the end runs on.
int end_of_file();

// -1 for an existing file that is not a folder, 0 otherwise (also for a name holding a NUL byte).
int file_exists(const std::string& path);
std::string current_folder();

// Closes every open file at a stop: a file being written is dropped and the old one kept.
void close_all_files();
