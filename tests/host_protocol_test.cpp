// The FreeGLUT host's protocol between the logic thread and the window thread, with a
// stand-in window thread that takes frames, titles and bells and answers boxes as the real
// one does. Run also under ThreadSanitizer (scripts/test.sh), which checks that every access
// the two threads share is ordered by the host's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "glut_host.h"
#include "image.h"
#include "step_requests.h"

namespace {

constexpr int frame_count = 2000;
constexpr int box_every = 97;  // frames between two boxes

// The window thread's side: every tick takes what the logic thread left and answers a waiting
// box Yes when its serial is even; it checks that frames come in the order they were handed
// over, each whole.
class StandInWindow {
 public:
  explicit StandInWindow(GlutHost& host) : host_(host), thread_([this] { run(); }) {}
  ~StandInWindow() {
    done_ = true;
    thread_.join();
  }
  int frames_seen() const { return frames_seen_; }
  bool frames_in_order() const { return in_order_; }
  int boxes_answered() const { return boxes_answered_; }
  // The number of the last title "pass N" taken, 0 before any.
  int last_title_number() const { return last_title_number_; }
  int bells() const { return bells_; }

 private:
  void run() {
    while (!done_) {
      const WindowUpdate update = host_.take_update(shown_);
      if (update.title_changed)
        last_title_number_ = std::stoi(update.title.substr(update.title.find(' ') + 1));
      bells_ += update.bell;
      if (update.new_frame) check_frame(update);
      if (const unsigned serial = host_.waiting_box()) {
        const BoxRequest box = host_.box_request();
        if (box.serial == serial && box.text == "frame " + std::to_string(last_value_)) {
          host_.answer_box(serial, serial % 2 == 0);
          ++boxes_answered_;
        }
      }
      host_.input_arrived();
      std::this_thread::yield();
    }
  }
  // Each frame is filled with its number, which grows from one frame to the next.
  void check_frame(const WindowUpdate& update) {
    ++frames_seen_;
    const uint32_t value = shown_.front();
    for (const uint32_t pixel : shown_) in_order_ = in_order_ && pixel == value;
    in_order_ = in_order_ && update.frame_width * update.frame_height == int(shown_.size()) &&
                value > last_value_;
    last_value_ = value;
  }

  GlutHost& host_;
  std::vector<uint32_t> shown_;
  std::atomic<bool> done_{false};
  std::atomic<int> frames_seen_{0}, boxes_answered_{0}, bells_{0}, last_title_number_{0};
  std::atomic<bool> in_order_{true};
  uint32_t last_value_ = 0;
  std::thread thread_;
};

TEST(HostProtocol, FramesTitlesBellsAndBoxesCrossBetweenTheThreads) {
  clear_stop_requests();
  GlutHost host;
  Image screen{64, 32, std::vector<uint32_t>(64 * 32)};
  int boxes = 0, yes = 0;
  {
    StandInWindow window(host);
    for (uint32_t n = 1; n <= frame_count; ++n) {
      std::fill(screen.pixels.begin(), screen.pixels.end(), n);
      host.hand_over_frame(screen);
      ASSERT_EQ(screen.pixels.size(), 64u * 32u);  // a buffer of the screen's size came back
      host.set_title("pass " + std::to_string(n));
      if (n % box_every == 0) {
        // The window must have shown this frame before it answers the box that names it.
        while (window.frames_seen() == 0) std::this_thread::yield();
        ++boxes;
        yes += host.ask_yes_no("Unhandled Error #75", "frame " + std::to_string(n));
        host.ring_bell();
      }
      host.wait_for_input(1);
    }
    while (window.frames_seen() == 0) std::this_thread::yield();
    // Titles set faster than the window takes them come as the newest; the last one arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window.last_title_number() != frame_count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    EXPECT_EQ(window.last_title_number(), frame_count);
    EXPECT_TRUE(window.frames_in_order());
    EXPECT_EQ(window.boxes_answered(), boxes);
    EXPECT_GE(window.bells(), 1);
  }
  EXPECT_EQ(boxes, frame_count / box_every);
  EXPECT_EQ(yes, boxes / 2);  // serials 1, 2, 3 ...: every second one answered Yes
}

// A stop asked for from outside the window, as a signal handler asks it, ends every wait of
// the logic thread, though nobody answers and no input comes: the thread that waits for stops,
// as the stop watchdog does, wakes it.
TEST(HostProtocol, AStopEndsEveryWaitOfTheLogicThread) {
  struct Case {
    const char* name;
    std::function<void(GlutHost&)> wait;
  };
  const std::vector<Case> cases = {
      {"the box, answered No",
       [](GlutHost& host) {
         EXPECT_FALSE(host.ask_yes_no("Unhandled Error #53", "nobody answers"));
         EXPECT_EQ(host.waiting_box(), 0u);
       }},
      {"the wait for input without a time limit",
       [](GlutHost& host) { host.wait_for_input(Host::no_time_limit); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_stop_requests();
    GlutHost host;
    std::thread watchdog([&] {
      wait_for_stop_request();
      host.stop_asked();
    });
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the wait has begun by then
      request_stop();
    });
    c.wait(host);
    stopper.join();
    watchdog.join();
  }
  clear_stop_requests();
}

// Input that arrives before the logic thread begins to wait ends the wait at once.
TEST(HostProtocol, InputBeforeAWaitEndsItAtOnce) {
  clear_stop_requests();
  GlutHost host;
  host.wait_for_input(0);
  host.input_arrived();
  const auto before = std::chrono::steady_clock::now();
  host.wait_for_input(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

// Memory that ran out on another thread before the logic thread began to wait ends the wait at
// once, with no input counted for it.
TEST(HostProtocol, MemoryNotedElsewhereEndsAWaitAtOnce) {
  clear_stop_requests();
  GlutHost host;
  host.wait_for_input(0);
  note_out_of_memory();
  const auto before = std::chrono::steady_clock::now();
  host.wait_for_input(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  clear_stop_requests();
}

}  // namespace
