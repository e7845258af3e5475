// The program's temporary files. A temporary is locked with flock on its own open file, so the
// lock lasts exactly as long as its save holds the file open, and ends with the process when
// a save is killed: what no save holds locked is a leftover. A named temporary is published
// for a forced end, which removes it without taking any lock, until it has taken the old
// file's place or is gone. Every call is made in the save's folder through the descriptor that
// holds it, so a folder moved away during a save is still the one its temporary is made, named
// and removed in.
#include "temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "file_names.h"

namespace {

constexpr char prefix[] = ".tarnwick-write-";
constexpr size_t prefix_length = sizeof prefix - 1;
constexpr size_t random_length = 6;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int attempts = 100;

// The named temporary, published for a forced end, which takes no lock: its folder's
// descriptor and its name there.
int published_folder = -1;
char published_name[prefix_length + random_length + 1];
std::atomic<bool> name_published{false};

// A fresh name for a temporary; it never holds ".zelk", so the bundle list never shows it.
std::string random_name() {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
  std::string name = prefix;
  for (size_t i = 0; i < random_length; ++i) name += letters[pick(random)];
  return name;
}

bool is_temporary_name(const char* name) {
  return std::strncmp(name, prefix, prefix_length) == 0 &&
         std::strlen(name) == prefix_length + random_length &&
         std::strspn(name + prefix_length, letters) == random_length;
}

// Every temporary's name fits, as random_name makes them all of one length.
void publish(int folder, const std::string& name) {
  name_published = false;
  published_folder = folder;
  name.copy(published_name, sizeof published_name - 1);
  published_name[sizeof published_name - 1] = '\0';
  name_published = true;
}

// Creates a named temporary that only its owner may open, and locks it. A sweep by another
// copy of the program may open the new name before it is locked and remove it: once locked,
// the name must still lead to the file created, or another one is made. Where the file system
// refuses the lock itself, no sweep could ever tell the temporary from a leftover, so it is
// removed again.
int create_named(int folder, std::string& name) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    name = random_name();
    const int fd =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno != EWOULDBLOCK) {
      if (name_leads_to(folder, name.c_str(), fd)) unlinkat(folder, name.c_str(), 0);
      close(fd);
      errno = ENOLCK;
      return -1;
    }
    if (locked && name_leads_to(folder, name.c_str(), fd)) {
      publish(folder, name);
      return fd;
    }
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporary of that name in the open folder when its lock can be taken, after
// looking again that the name still leads to the file locked.
void remove_when_unlocked(int folder, const char* name) {
  struct stat named;
  if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return;
  const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && name_leads_to(folder, name, fd)) unlinkat(folder, name, 0);
  close(fd);
}

// True when this process may link any open file to a name straight from its descriptor.
bool may_link_any_open_file() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  return syscall(SYS_capget, &header, data) == 0 &&
         (data[CAP_TO_INDEX(CAP_DAC_READ_SEARCH)].effective & CAP_TO_MASK(CAP_DAC_READ_SEARCH)) != 0;
}

// True when an unnamed file can be given its name at the close: through its descriptor's entry
// in /proc (not there where the process started without /proc), or straight from the
// descriptor.
bool unnamed_can_be_named() { return access("/proc/self/fd", X_OK) == 0 || may_link_any_open_file(); }

// Links the unnamed file open as fd to the name in the folder: straight from the descriptor
// where the system lets this process, else through the descriptor's entry in /proc.
bool link_unnamed(int fd, int folder, const std::string& name) {
  if (linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  const std::string open_file = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, open_file.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

int create_unnamed_temporary(int folder) {
  if (!unnamed_can_be_named()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A file system without unnamed files refuses them with one of these.
  if (fd < 0 && errno == EISDIR) errno = EOPNOTSUPP;
  // Nothing else can reach the file before it has a name, so the lock is free.
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

int create_temporary(int folder, std::string& name) {
  name.clear();
  const int fd = create_unnamed_temporary(folder);
  if (fd >= 0 || errno != EOPNOTSUPP) return fd;
  return create_named(folder, name);
}

bool name_temporary(int fd, int folder, std::string& name) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const std::string fresh = random_name();
    if (link_unnamed(fd, folder, fresh)) {
      publish(folder, fresh);
      name = fresh;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool link_temporary(int fd, int folder, const std::string& name) {
  return link_unnamed(fd, folder, name);
}

bool rename_temporary(int fd, int folder, const std::string& name, const std::string& target) {
  if (!name_leads_to(folder, name.c_str(), fd)) {
    errno = EEXIST;
    return false;
  }
  if (renameat(folder, name.c_str(), folder, target.c_str()) != 0) return false;
  name_published = false;
  return true;
}

void remove_temporary(int fd, int folder, const std::string& name) {
  name_published = false;
  if (!name.empty() && name_leads_to(folder, name.c_str(), fd)) unlinkat(folder, name.c_str(), 0);
  close(fd);
}

void remove_temporary_at_forced_end() {
  if (name_published) unlinkat(published_folder, published_name, 0);
}

void sweep_temporaries(int folder) {
  // The folder is opened anew for reading: a stream reads from a descriptor of its own, and the
  // held one may be a place alone.
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(stream))
    if (is_temporary_name(entry->d_name)) remove_when_unlocked(folder, entry->d_name);
  closedir(stream);
}
