// Address space held back for a moment of need, as one private mapping that is never touched.
#include "memory_reserve.h"

#include <sys/mman.h>

bool MemoryReserve::hold(std::size_t bytes) {
  give_back();
  // Writable, so it counts against a limit on committed memory as well as on address space.
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  bytes_ = bytes;
  block_.store(block);
  return true;
}

void MemoryReserve::give_back() {
  if (void* block = block_.exchange(nullptr)) munmap(block, bytes_);
}

MemoryReserve& box_memory_reserve() {
  static MemoryReserve reserve;
  return reserve;
}
