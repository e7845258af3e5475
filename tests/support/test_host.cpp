// The test host.
#include "test_host.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "keyboard.h"
#include "platform_state.h"
#include "step_requests.h"

// Counts every frame, and copies it only when keep_last_frame is set, before on_present sees it.
void TestHost::present_frame(const Image& frame) {
  ++frames_presented;
  if (keep_last_frame) last_frame = frame;
  if (on_present) on_present(frame);
}

// Takes the pixels over as a host that does not copy would, so tests see what that leaves.
void TestHost::hand_over_frame(Image& frame) {
  // Only a kept frame of the same size can trade pixel buffers; otherwise the frame is copied as
  // present_frame does and the caller's pixels stay as they were.
  const bool same_size = last_frame.width == frame.width && last_frame.height == frame.height;
  if (!keep_last_frame || !same_size) {
    present_frame(frame);
    return;
  }
  ++frames_presented;
  // After the swap the caller's frame holds the previously presented pixels, so a caller that
  // reuses it without redrawing shows stale content.
  last_frame.pixels.swap(frame.pixels);
  if (on_present) on_present(last_frame);
}

void TestHost::set_title(const std::string& t) { title = t; }

bool TestHost::ask_yes_no(const std::string& t, const std::string& text) {
  boxes.push_back({t, text});
  // Each queued answer is used once, in order; once they run out every box gets Yes.
  if (answers.empty()) return true;
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void TestHost::tell_critical(const std::string& t, const std::string& text) {
  boxes.push_back({t, text});
}

void TestHost::wait_for_input(int milliseconds) {
  idle_time_limit = milliseconds;
  // Without on_idle, a wait means the test has no more input, so the program is asked to stop.
  if (on_idle)
    on_idle();
  else
    request_stop();
}

void TestHost::end_program(int status) {
  stopped = true;
  exit_status = status;
  // The throw keeps this from returning; runs_until_stop catches it.
  throw ProgramStopped{};
}

std::vector<int> TestHost::error_numbers() const {
  static const std::string prefix = "Unhandled Error #";
  std::vector<int> numbers;
  for (const Box& box : boxes)
    if (box.title.rfind(prefix, 0) == 0) numbers.push_back(std::stoi(box.title.substr(prefix.size())));
  return numbers;
}

TestHost& install_test_host() {
  static std::unique_ptr<TestHost> current;
  reset_platform();
  current = std::make_unique<TestHost>();
  set_host(current.get());
  return *current;
}

bool runs_until_stop(const std::function<void()>& routine) {
  try {
    routine();
  } catch (const ProgramStopped&) {
    return true;
  }
  return false;
}

void inject_key(const std::string& text) {
  if (text.size() == 1) return post_key_press(Key::character, text[0], 0);
  // Modifiers are tried in this order, named keys before characters, so the first match wins.
  for (int modifiers : {0, int(mod_shift), int(mod_ctrl), int(mod_alt)}) {
    for (int key = int(Key::left); key <= int(Key::del); ++key)
      if (key_text(Key(key), 0, modifiers) == text) return post_key_press(Key(key), 0, modifiers);
    for (int c = 1; c < 256; ++c)
      if (key_text(Key::character, char(c), modifiers) == text)
        return post_key_press(Key::character, char(c), modifiers);
  }
  std::fprintf(stderr, "no key gives the text of %zu bytes asked for\n", text.size());
  // A text no key gives ends the whole test run.
  std::abort();
}
