// Reading a process's status from /proc: what the memory tests weigh a process by.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>

// The field of the process's status (VmSize, VmPeak, Threads...) as a number: sizes in bytes,
// counts as they stand; 0 when the status has no such field.
inline uint64_t status_value(pid_t process, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) {
      const uint64_t value = std::stoull(line.substr(field.size() + 1));
      return line.find("kB") != std::string::npos ? value << 10 : value;
    }
  return 0;
}
