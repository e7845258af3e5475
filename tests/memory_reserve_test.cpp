// The room held back for a moment of need: it counts against a limit on the address space
// until it is given back, and the box that reports exhausted memory finds it given back.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <new>
#include <string>

#include "file_fixture.h"
#include "memory_reserve.h"
#include "process_status.h"
#include "step_scheduler.h"
#include "test_host.h"

namespace {

constexpr std::size_t mb = std::size_t(1) << 20;

bool room_for(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  munmap(block, bytes);
  return true;
}

// 64 MB left beyond what the process holds, 48 of them held back; 0 when the reserve took
// and gave back its room as it should, else the number of the check that failed.
int hold_and_give_back_under_a_limit() {
  const rlim_t bytes = status_value(getpid(), "VmSize") + 64 * mb;
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 10;
  MemoryReserve reserve;
  if (!reserve.hold(48 * mb)) return 1;
  if (room_for(32 * mb)) return 2;
  if (reserve.hold(128 * mb)) return 3;  // more than the limit leaves
  if (reserve.held()) return 4;          // the failed hold gave the first back
  if (!room_for(32 * mb)) return 5;
  if (!reserve.hold(48 * mb)) return 6;
  reserve.give_back();
  reserve.give_back();
  return room_for(32 * mb) ? 0 : 7;
}

TEST(MemoryReserve, CountsAgainstALimitOnTheAddressSpaceUntilGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
  EXPECT_EQ(run_in_child(hold_and_give_back_under_a_limit), 0);
}

// Sees whether the box's room is still held at the moment the critical box is shown.
class RoomWatchingHost : public TestHost {
 public:
  void tell_critical(const std::string& title, const std::string& text) override {
    room_held_at_box = box_memory_reserve().held();
    TestHost::tell_critical(title, text);
  }
  bool room_held_at_box = true;
};

TEST(MemoryReserve, TheBoxsRoomIsGivenBackBeforeTheCriticalBoxIsShown) {
  install_test_host();
  RoomWatchingHost h;
  set_host(&h);
  ASSERT_TRUE(box_memory_reserve().hold(mb));
  EXPECT_TRUE(runs_until_stop([] { run_logic([] { throw std::bad_alloc(); }); }));
  ASSERT_EQ(h.boxes.size(), 1u);
  EXPECT_FALSE(h.room_held_at_box);
  EXPECT_EQ(h.exit_status, exit_out_of_memory);
  install_test_host();
}

}  // namespace
