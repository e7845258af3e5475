// Address space held back for a moment of need. When memory runs out, the box that reports
// it needs a little of its own; and the display's driver starts as many threads as the
// address space holds, so a reserve held while it starts leaves room for what follows.
#pragma once

#include <atomic>
#include <cstddef>

class MemoryReserve {
 public:
  MemoryReserve() = default;
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;
  ~MemoryReserve() { give_back(); }

  // Holds this much address space, never touched, so it costs no memory in use; false when
  // the space is not there. A reserve already held is given back first.
  bool hold(std::size_t bytes);
  // Gives the space back at once; safe from any thread, and when nothing is held.
  void give_back();
  bool held() const { return block_.load() != nullptr; }

 private:
  std::atomic<void*> block_{nullptr};
  std::size_t bytes_ = 0;
};

// The room of the box that reports exhausted memory: the host holds it from its start
// (host_calls.h), and out_of_memory gives it back before the box is shown.
MemoryReserve& box_memory_reserve();
