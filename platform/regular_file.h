// Opening a file only when it is a regular file: a FIFO, a socket or a device (also one that
// a link leads to) is refused at once, so that no open can block the program or read without
// end, and none is ever written.
#pragma once

#include <sys/stat.h>

#include <string>

// Opens path, following links, with the open flags given (O_RDONLY or O_WRONLY, no O_CREAT)
// when it is a regular file: the descriptor, in blocking mode, closed on exec, and the file's
// status in status when given. Otherwise -1 with errno set: EISDIR for a folder, ENXIO for
// any other file that is not a regular file, EINVAL for a name that no file can have, or the
// system's refusal of the open.
int open_regular_file(const std::string& path, int flags, struct stat* status = nullptr);
