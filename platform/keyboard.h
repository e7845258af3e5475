// The key queue (at most 15 waiting presses), the held keys, and the translation of a key
// with its modifiers into the text the queue delivers.
#pragma once

#include <string>

#include "host_calls.h"

// The oldest waiting key press, or the empty text: a character key as its byte,
// cursor and function keys as a zero byte followed by the key's code.
std::string inkey_string();
// -1 while the key with that code is held (100308 left Alt, arrows their code x 256), else 0.
int key_is_down(int code);

// The text a press queues, or the empty text when it queues nothing (such as
// Alt with Esc or space, ...). Alt outranks Ctrl and Ctrl outranks Shift. For a character
// key, character is what the key types with the modifiers held (Shift applied by the
// keyboard layout) and unshifted what it types alone (0 when the host cannot tell them
// apart); Ctrl, Alt and the digit keys under Shift go by the key itself.
std::string key_text(Key key, char character, int modifiers, char unshifted = 0);

// The hosts' side (post_key_press, set_key_held, post_pause) is declared in host_calls.h.
// The logic thread's side of the pause: waits for a key, which is swallowed.
void honour_pause();
void clear_keyboard();
