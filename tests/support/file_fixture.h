// A fresh working folder per test, with a tiles folder in it, left again at the end; child
// processes, also under a file-size limit or on a disk of their own; and the kinds of file
// that no open may take, each made in a child process that then opens it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine_needs.h"
#include "test_host.h"
#include "whole_file.h"

class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &install_test_host();
    previous = std::filesystem::current_path();
    char pattern[] = "/tmp/tarnwick-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
    std::filesystem::create_directory("tiles");
  }
  void TearDown() override {
    install_test_host();  // closes a file left open by a stopped routine
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  TestHost* host = nullptr;
  std::filesystem::path previous;
  std::filesystem::path folder;
};

// Runs body in a child process and gives its exit code, or -1 when a signal ended it; a fault
// there cannot harm the tests. The child ends after timeout_seconds, so a body that blocks
// ends too.
inline int run_in_child(const std::function<int()>& body, unsigned timeout_seconds = 10) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(timeout_seconds);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body as run_in_child does, in a child whose files may grow to at most bytes: there the
// disk fills up.
inline int run_with_file_size_limit(rlim_t bytes, const std::function<int()>& body) {
  return run_in_child([&] {
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    return body();
  });
}

// Runs body as run_in_child does, with a disk of its own (a tmpfs with these mount options:
// a small one, or one with few inodes; and these mount flags: MS_NOSYMFOLLOW for one that
// follows no links) mounted over the folder, seen by the child alone and gone with it.
inline int run_on_own_disk(const std::string& folder, const std::string& options,
                           const std::function<int()>& body, unsigned long flags = 0) {
  return run_in_child([&] {
    if (!enter_own_mount_namespace() ||
        mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0)
      return cannot_mount;
    return body();
  });
}

// What a child ends with when it cannot make the file it needs.
constexpr int cannot_make = 96;

// A kind of file that no open may take, since it could block the program, read without end or
// be replaced by a save: made at a path that lies in a folder inside the test's folder, in the
// child process that opens it (see run_with_special_file); 0 when made, else what the child
// ends with.
struct SpecialFile {
  std::string name;
  std::function<int(const std::string& path)> make;
};

// Makes a device at path that reads like /dev/zero: without end. The superuser makes a device
// node; anyone else, who may make none, mounts /dev/zero over a plain file in a mount namespace
// of this process's own, and then gives up the capabilities that came with it. So it is only
// for a child process, whose device the parent does not see.
inline int make_endless_device(const std::string& path) {
  if (geteuid() == 0) return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? 0 : cannot_make;
  if (!enter_own_mount_namespace()) return cannot_mount;
  const int plain = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (plain < 0) return cannot_make;
  close(plain);
  return mount("/dev/zero", path.c_str(), nullptr, MS_BIND, nullptr) == 0 && drop_capabilities()
             ? 0
             : cannot_make;
}

inline std::vector<SpecialFile> special_files() {
  return {
      {"a FIFO",
       [](const std::string& path) { return mkfifo(path.c_str(), 0666) == 0 ? 0 : cannot_make; }},
      {"a socket",
       [](const std::string& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound ? 0 : cannot_make;
       }},
      {"a device", make_endless_device},
      {"a link to a device outside its folder",
       [](const std::string& path) {
         const std::filesystem::path outside =
             std::filesystem::path(path).parent_path().parent_path() / "device";
         const int made = make_endless_device(outside.string());
         if (made != 0) return made;
         std::filesystem::create_symlink("../device", path);
         return 0;
       }},
  };
}

// Runs body as run_in_child does, in a child that makes the special file at path first; gives
// what the make gives where it fails (cannot_mount where a device needs a mount the system
// refuses the child).
inline int run_with_special_file(const SpecialFile& special, const std::string& path,
                                 const std::function<int()>& body, unsigned timeout_seconds = 10) {
  return run_in_child(
      [&] {
        const int made = special.make(path);
        return made != 0 ? made : body();
      },
      timeout_seconds);
}
