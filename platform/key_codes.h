// The keys the tool reads, declared once: the keys and modifiers as hosts give them, the code
// after the zero byte that the key queue gives for a cursor or function key, the codes
// key_is_down knows held keys by, and the text of such a key in the queue.
#pragma once

#include <string>

// Keys as the hosts see them before translation into queue texts.
enum class Key {
  character,  // an ordinary key; its byte is given with it
  left,
  up,
  right,
  down,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
};
enum Modifier : int { mod_shift = 1, mod_ctrl = 2, mod_alt = 4 };

// Queue codes of the cursor keys alone and with Alt, and of F2 and F3.
enum QueueCode : int {
  queue_left = 75,
  queue_up = 72,
  queue_right = 77,
  queue_down = 80,
  queue_alt_left = 155,
  queue_alt_up = 152,
  queue_alt_right = 157,
  queue_alt_down = 160,
  queue_f2 = 60,
  queue_f3 = 61,
};

// Held keys: the left Alt key alone (the right one does not count), and the arrows by their
// queue code x 256.
enum HeldCode : int {
  held_left_alt = 100308,
  held_left = queue_left * 256,
  held_up = queue_up * 256,
  held_right = queue_right * 256,
  held_down = queue_down * 256,
};

// A cursor or function key as the key queue gives it: a zero byte, then the key's code.
inline std::string extended_key(int code) { return std::string(1, '\0') + static_cast<char>(code); }
