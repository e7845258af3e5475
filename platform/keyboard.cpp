// The key queue, the held keys, the pause key and the key table.
#include "keyboard.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "host.h"
#include "key_codes.h"
#include "step_requests.h"

namespace {

constexpr std::size_t key_queue_limit = 15;

std::mutex key_mutex;
std::deque<std::string> key_queue;
std::set<int> held_keys;

// Codes of a special key alone, with Shift, with Ctrl and with Alt; 0 queues nothing.
struct SpecialCodes {
  Key key;
  int alone, shift, ctrl, alt;
};

constexpr SpecialCodes special_codes[] = {
    {Key::left, queue_left, queue_left, 115, queue_alt_left},
    {Key::up, queue_up, queue_up, 141, queue_alt_up},
    {Key::right, queue_right, queue_right, 116, queue_alt_right},
    {Key::down, queue_down, queue_down, 145, queue_alt_down},
    {Key::f1, 59, 84, 94, 104},
    {Key::f2, queue_f2, 85, 95, 105},
    {Key::f3, queue_f3, 86, 96, 106},
    {Key::f4, 62, 87, 97, 107},
    {Key::f5, 63, 88, 98, 108},
    {Key::f6, 64, 89, 99, 109},
    {Key::f7, 65, 90, 100, 110},
    {Key::f8, 66, 91, 101, 111},
    {Key::f9, 67, 92, 102, 112},
    {Key::f10, 68, 93, 103, 113},
    {Key::f11, 133, 135, 137, 139},
    {Key::f12, 134, 136, 138, 140},
    {Key::home, 71, 71, 119, 151},
    {Key::end, 79, 79, 117, 159},
    {Key::page_up, 73, 73, 132, 153},
    {Key::page_down, 81, 81, 118, 161},
    {Key::insert, 82, 82, 146, 162},
    {Key::del, 83, 83, 147, 163},
};

// Alt with a letter gives the letter's key position on the keyboard.
int alt_letter_code(char letter) {
  static const char rows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int first_code[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i] != '\0'; ++i)
      if (rows[r][i] == letter) return first_code[r] + i;
  return 0;
}

std::string character_with_ctrl(char c) {
  if (c == 27 || c == ' ') return std::string(1, c);
  if (c == '2') return extended_key(3);
  if (c == '6') return std::string(1, char(30));
  if (c >= 'a' && c <= 'z') return std::string(1, char(c - 'a' + 1));
  if (c >= 'A' && c <= 'Z') return std::string(1, char(c - 'A' + 1));
  switch (c) {
    case '[': return std::string(1, char(27));
    case '\\': return std::string(1, char(28));
    case ']': return std::string(1, char(29));
    case '-': return std::string(1, char(31));
    case 13: return std::string(1, char(10));
    case 8: return std::string(1, char(127));
    default: break;
  }
  if (c >= 1 && c <= 26) return std::string(1, c);  // a control code the layout already made
  return "";
}

std::string character_with_alt(char c) {
  if (c >= '1' && c <= '9') return extended_key(119 + (c - '0'));
  if (c == '0') return extended_key(129);
  if (c == '-') return extended_key(130);
  if (c == '=') return extended_key(131);
  const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  if (const int code = alt_letter_code(lower)) return extended_key(code);
  return "";
}

// The digit keys the editor uses give their digit with Shift held as well; the other
// digit keys keep their symbols, so those stay typeable in answers.
bool keeps_digit_under_shift(char c) { return c == '2' || c == '4' || c == '5' || c == '6' || c == '8'; }

void push_key(const std::string& text) {
  std::lock_guard lock(key_mutex);
  if (requested(request_pause_bit)) {
    set_request(request_pause_bit, false);  // the key that ends a pause is swallowed
    return;
  }
  if (key_queue.size() < key_queue_limit) key_queue.push_back(text);
}

}  // namespace

std::string key_text(Key key, char character, int modifiers, char unshifted) {
  const bool alt = modifiers & mod_alt;
  const bool ctrl = !alt && (modifiers & mod_ctrl);
  const bool shift = !alt && !ctrl && (modifiers & mod_shift);
  if (key == Key::character) {
    const char own = unshifted != 0 ? unshifted : character;
    if (alt) return character_with_alt(own);
    if (ctrl) return character_with_ctrl(own);
    if (shift && keeps_digit_under_shift(own)) return std::string(1, own);
    return std::string(1, character);
  }
  for (const SpecialCodes& s : special_codes) {
    if (s.key != key) continue;
    const int code = alt ? s.alt : ctrl ? s.ctrl : shift ? s.shift : s.alone;
    return extended_key(code);
  }
  return "";  // every special key has its row above
}

std::string inkey_string() {
  std::lock_guard lock(key_mutex);
  if (key_queue.empty()) return "";
  std::string key = key_queue.front();
  key_queue.pop_front();
  return key;
}

int key_is_down(int code) {
  std::lock_guard lock(key_mutex);
  return held_keys.count(code) ? -1 : 0;
}

void post_key_press(Key key, char character, int modifiers, char unshifted) {
  const std::string text = key_text(key, character, modifiers, unshifted);
  if (!text.empty()) push_key(text);
}

void set_key_held(int code, bool down) {
  std::lock_guard lock(key_mutex);
  if (down)
    held_keys.insert(code);
  else
    held_keys.erase(code);
}

void post_pause() {
  std::lock_guard lock(key_mutex);
  set_request(request_pause_bit, true);
}

// The key that ends the pause, a stop and exhausted memory elsewhere each wake the wait.
void honour_pause() {
  while (requested(request_pause_bit) && !stop_requested() && !out_of_memory_noted())
    host().wait_for_input(Host::no_time_limit);
}

void clear_keyboard() {
  std::lock_guard lock(key_mutex);
  key_queue.clear();
  held_keys.clear();
  set_request(request_pause_bit, false);
}
