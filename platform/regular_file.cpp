// The regular-file open: the name is looked at first, so that the open of a FIFO or device
// is never even tried; the open itself does not wait (the name may have changed in between),
// and the descriptor is looked at again before it is handed out.
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_names.h"

namespace {

// 0 for a regular file, else the errno that refuses it.
int kind_refusal(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : ENXIO;
}

int refuse(int err) {
  errno = err;
  return -1;
}

// Closes the descriptor and refuses with err, which the close may not change.
int close_and_refuse(int fd, int err) {
  close(fd);
  return refuse(err);
}

}  // namespace

int open_regular_file(const std::string& path, int flags, struct stat* status) {
  if (!names_a_file(path)) return refuse(EINVAL);
  struct stat named;
  if (stat(path.c_str(), &named) == 0)
    if (const int err = kind_refusal(named.st_mode)) return refuse(err);
  // No wait on a FIFO, and a terminal never becomes the program's own.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  if (fstat(fd, &opened) != 0) return close_and_refuse(fd, errno);
  if (const int err = kind_refusal(opened.st_mode)) return close_and_refuse(fd, err);
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags < 0 || fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0)
    return close_and_refuse(fd, errno);
  if (status != nullptr) *status = opened;
  return fd;
}
