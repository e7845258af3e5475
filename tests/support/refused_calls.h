// Processes in which the system refuses calls the way a file system or a system that lacks
// them does: unnamed files, file locks, links made straight from a descriptor. And the two
// kinds of replacement a save makes, with a child process that saves with either kind. A
// refusal lasts for the process and its children, across exec too.
#pragma once

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_fixture.h"

// Has the system refuse this process every call of the system call number with the error,
// or, given the number of an argument that holds flags, only the calls whose flags hold one
// of the bits; false where it cannot.
inline bool refuse_call(unsigned call, int error, int flags_argument = -1, unsigned bits = 0) {
  const sock_filter load_call = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  const sock_filter refuse = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(error));
  const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
  std::vector<sock_filter> filter;
  if (flags_argument < 0) {
    filter = {load_call, BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1), refuse, allow};
  } else {
    const unsigned flags = offsetof(seccomp_data, args) + unsigned(flags_argument) * sizeof(__u64);
    filter = {load_call,
              BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3),
              BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags),
              BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1),
              refuse,
              allow};
  }
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Has the system refuse this process every unnamed file, as a file system without them does
// (the refusal such a file system gives); false where it cannot.
inline bool refuse_unnamed_files() {
  return refuse_call(__NR_openat, EOPNOTSUPP, 2, O_TMPFILE & ~O_DIRECTORY);
}

// Has the system refuse this process every file lock, as a file system without locks does;
// false where it cannot.
inline bool refuse_file_locks() { return refuse_call(__NR_flock, ENOLCK); }

// Has the system refuse this process every link made straight from a descriptor, as a system
// does that lets only the superuser link any open file; false where it cannot.
inline bool refuse_links_from_descriptors() {
  return refuse_call(__NR_linkat, ENOENT, 4, AT_EMPTY_PATH);
}

// The two kinds of replacement: unnamed where the file system has unnamed files, else named.
struct ReplacementKind {
  std::string name;
  bool unnamed;
};
inline const std::vector<ReplacementKind> replacement_kinds = {{"unnamed", true}, {"named", false}};

// What a child ends with when it cannot have the system refuse it unnamed files.
constexpr int cannot_refuse = 97;

// Runs body as run_in_child does, in a child where the save makes replacements of this kind.
inline int run_with(const ReplacementKind& kind, const std::function<int()>& body) {
  return run_in_child([&] { return kind.unnamed || refuse_unnamed_files() ? body() : cannot_refuse; });
}
