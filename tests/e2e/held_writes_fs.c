// A file system for the end-to-end tests whose writes stop answering on command: mounted over
// a folder, it shows the files of another folder as they are, their inode numbers too, and
// while the hold file exists every write waits, as on a disk that no longer answers; once one
// does, the held file appears, holding the id of the thread whose write waits. An interrupted
// write ends with EINTR, so a process stuck in one can still be killed.
//
// held_writes_fs FOLDER HOLD HELD MOUNT-POINT [FUSE OPTIONS]
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* folder;
static const char* hold;
static const char* held;

// The path in the folder shown for a path of the mount.
static const char* shown(const char* path, char* buffer) {
  snprintf(buffer, PATH_MAX, "%s%s", folder, path);
  return buffer;
}

static int result(int value) { return value < 0 ? -errno : value; }

// Writes the held file with the id of the thread whose request this is: under another name
// first, so that the held file is whole whenever it is there.
static void announce_held_write(void) {
  char part[PATH_MAX];
  snprintf(part, sizeof part, "%s.part", held);
  FILE* file = fopen(part, "w");
  if (file == NULL) return;
  fprintf(file, "%d\n", (int)fuse_get_context()->pid);
  if (fclose(file) == 0) rename(part, held);
}

// Waits while the hold file exists; -EINTR once the waiting process is interrupted.
static int wait_while_held(void) {
  int announced = 0;
  while (access(hold, F_OK) == 0) {
    if (!announced) {
      announce_held_write();
      announced = 1;
    }
    if (fuse_interrupted()) return -EINTR;
    usleep(10000);
  }
  return 0;
}

static int do_getattr(const char* path, struct stat* status, struct fuse_file_info* file) {
  (void)file;
  char real[PATH_MAX];
  return result(lstat(shown(path, real), status));
}

static int do_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* file, enum fuse_readdir_flags flags) {
  (void)offset, (void)file, (void)flags;
  char real[PATH_MAX];
  DIR* entries = opendir(shown(path, real));
  if (entries == NULL) return -errno;
  for (struct dirent* entry; (entry = readdir(entries)) != NULL;)
    fill(buffer, entry->d_name, NULL, 0, 0);
  closedir(entries);
  return 0;
}

static int do_open(const char* path, struct fuse_file_info* file) {
  char real[PATH_MAX];
  const int fd = open(shown(path, real), file->flags);
  if (fd < 0) return -errno;
  file->fh = (uint64_t)fd;
  return 0;
}

static int do_create(const char* path, mode_t mode, struct fuse_file_info* file) {
  char real[PATH_MAX];
  const int fd = open(shown(path, real), file->flags | O_CREAT, mode);
  if (fd < 0) return -errno;
  file->fh = (uint64_t)fd;
  return 0;
}

static int do_read(const char* path, char* data, size_t size, off_t offset,
                   struct fuse_file_info* file) {
  (void)path;
  return result((int)pread((int)file->fh, data, size, offset));
}

static int do_write(const char* path, const char* data, size_t size, off_t offset,
                    struct fuse_file_info* file) {
  (void)path;
  const int interrupted = wait_while_held();
  if (interrupted != 0) return interrupted;
  return result((int)pwrite((int)file->fh, data, size, offset));
}

static int do_fsync(const char* path, int data_only, struct fuse_file_info* file) {
  (void)path;
  return result(data_only ? fdatasync((int)file->fh) : fsync((int)file->fh));
}

static int do_release(const char* path, struct fuse_file_info* file) {
  (void)path;
  close((int)file->fh);
  return 0;
}

static int do_rename(const char* from, const char* to, unsigned int flags) {
  if (flags != 0) return -EINVAL;
  char real_from[PATH_MAX], real_to[PATH_MAX];
  return result(rename(shown(from, real_from), shown(to, real_to)));
}

static int do_unlink(const char* path) {
  char real[PATH_MAX];
  return result(unlink(shown(path, real)));
}

static int do_truncate(const char* path, off_t size, struct fuse_file_info* file) {
  char real[PATH_MAX];
  return result(file != NULL ? ftruncate((int)file->fh, size) : truncate(shown(path, real), size));
}

static int do_chmod(const char* path, mode_t mode, struct fuse_file_info* file) {
  char real[PATH_MAX];
  return result(file != NULL ? fchmod((int)file->fh, mode) : chmod(shown(path, real), mode));
}

static int do_chown(const char* path, uid_t user, gid_t group, struct fuse_file_info* file) {
  char real[PATH_MAX];
  return result(file != NULL ? fchown((int)file->fh, user, group)
                             : lchown(shown(path, real), user, group));
}

// The files' own inode numbers show through the mount: a test tells a file written in place
// from a replacement by them.
static void* do_init(struct fuse_conn_info* connection, struct fuse_config* config) {
  (void)connection;
  config->use_ino = 1;
  return NULL;
}

static const struct fuse_operations operations = {
    .init = do_init,
    .getattr = do_getattr,
    .readdir = do_readdir,
    .open = do_open,
    .create = do_create,
    .read = do_read,
    .write = do_write,
    .fsync = do_fsync,
    .release = do_release,
    .rename = do_rename,
    .unlink = do_unlink,
    .truncate = do_truncate,
    .chmod = do_chmod,
    .chown = do_chown,
};

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: %s FOLDER HOLD HELD MOUNT-POINT [FUSE OPTIONS]\n", argv[0]);
    return 2;
  }
  folder = argv[1];
  hold = argv[2];
  held = argv[3];
  // FUSE takes the program's name, the mount point and its options.
  argv[3] = argv[0];
  return fuse_main(argc - 3, argv + 3, &operations, NULL);
}
