// The key queue, the key table with its modifiers, the held keys and the pause key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_codes.h"
#include "keyboard.h"
#include "step_scheduler.h"
#include "test_host.h"

namespace {

// Builds a one-byte string from a code, so the table can hold control bytes such as Esc (27) next
// to printable characters.
std::string byte(int n) { return std::string(1, static_cast<char>(n)); }
// An expected text of nothing: the key queues no text with that modifier, as Ctrl does with 4, 5
// and 8.
const std::string none;

// One key of the table: what it types alone and with Shift (as the keyboard layout gives
// it), and the four texts it must queue.
struct KeyRow {
  const char* name;
  Key key;
  // The character the layout types, or 0 for cursor and function keys, which type none.
  char alone_char, shift_char;
  // The expected queued texts with no modifier, with Shift, with Ctrl and with Alt.
  std::string alone, shift, ctrl, alt;
};

// The "2" row shows the split: '2' alone, the extended code 3 with Ctrl and 121 with Alt, while
// Ctrl on 4, 5 and 8 queues nothing.
const std::vector<KeyRow> key_table = {
    {"Esc", Key::character, 27, 27, byte(27), byte(27), byte(27), none},
    {"space", Key::character, ' ', ' ', byte(32), byte(32), byte(32), none},
    {"left", Key::left, 0, 0, extended_key(75), extended_key(75), extended_key(115), extended_key(155)},
    {"up", Key::up, 0, 0, extended_key(72), extended_key(72), extended_key(141), extended_key(152)},
    {"right", Key::right, 0, 0, extended_key(77), extended_key(77), extended_key(116),
     extended_key(157)},
    {"down", Key::down, 0, 0, extended_key(80), extended_key(80), extended_key(145), extended_key(160)},
    {"F2", Key::f2, 0, 0, extended_key(60), extended_key(85), extended_key(95), extended_key(105)},
    {"F3", Key::f3, 0, 0, extended_key(61), extended_key(86), extended_key(96), extended_key(106)},
    {"2", Key::character, '2', '@', byte(50), byte(50), extended_key(3), extended_key(121)},
    {"4", Key::character, '4', '$', byte(52), byte(52), none, extended_key(123)},
    {"5", Key::character, '5', '%', byte(53), byte(53), none, extended_key(124)},
    {"6", Key::character, '6', '^', byte(54), byte(54), byte(30), extended_key(125)},
    {"8", Key::character, '8', '*', byte(56), byte(56), none, extended_key(127)},
};

// With Ctrl or Alt held the layout's character is a control code or the plain one; the
// table goes by the key, which the host gives as the unshifted character.
std::string text_with(const KeyRow& row, int modifiers) {
  // The typed character follows only Shift, so with Ctrl or Alt alone the unshifted character is
  // passed.
  const char typed = (modifiers & mod_shift) ? row.shift_char : row.alone_char;
  // The last argument is always the unshifted character, the key's identity whatever the
  // modifiers.
  return key_text(row.key, typed, modifiers, row.alone_char);
}

// Each modifier is checked alone; SCOPED_TRACE puts the row name in any failure.
TEST(KeyTable, EveryRowGivesItsCodesAloneAndWithEachModifier) {
  for (const KeyRow& row : key_table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text_with(row, 0), row.alone);
    EXPECT_EQ(text_with(row, mod_shift), row.shift);
    EXPECT_EQ(text_with(row, mod_ctrl), row.ctrl);
    EXPECT_EQ(text_with(row, mod_alt), row.alt);
  }
}

// With several modifiers the highest decides: any set holding Alt gives the Alt text, and Ctrl
// with Shift gives the Ctrl text.
TEST(KeyTable, AltOutranksCtrlAndCtrlOutranksShift) {
  for (const KeyRow& row : key_table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text_with(row, mod_alt | mod_ctrl | mod_shift), row.alt);
    EXPECT_EQ(text_with(row, mod_alt | mod_shift), row.alt);
    EXPECT_EQ(text_with(row, mod_ctrl | mod_shift), row.ctrl);
  }
}

TEST(KeyTable, LettersAndOtherDigitsTypeWhatTheLayoutGives) {
  EXPECT_EQ(key_text(Key::character, 'a', 0, 'a'), "a");
  EXPECT_EQ(key_text(Key::character, 'A', mod_shift, 'a'), "A");
  EXPECT_EQ(key_text(Key::character, '!', mod_shift, '1'), "!");
  EXPECT_EQ(key_text(Key::character, 3, mod_ctrl, 'c'), byte(3));
  // With Alt the unshifted 'q' decides the code, not the typed 'Q'.
  EXPECT_EQ(key_text(Key::character, 'Q', mod_alt | mod_shift, 'q'), extended_key(16));
  // Ctrl with byte 13 queues byte 10 instead.
  EXPECT_EQ(key_text(Key::character, 13, mod_ctrl, 13), byte(10));
  // A host that cannot tell the key from its character still gets Ctrl codes right.
  EXPECT_EQ(key_text(Key::character, 1, mod_ctrl), byte(1));
}

// Twenty presses 'a' to 't' are posted into a queue of fifteen places.
TEST(KeyQueue, HoldsFifteenPressesOldestFirstAndDropsTheRest) {
  install_test_host();
  for (char c = 'a'; c < 'a' + 20; ++c) post_key_press(Key::character, c, 0);
  std::string taken;
  // Draining stops at the first empty text, which marks an empty queue.
  for (std::string key = inkey_string(); !key.empty(); key = inkey_string()) taken += key;
  EXPECT_EQ(taken, "abcdefghijklmno");
  EXPECT_EQ(inkey_string(), "");
}

// The queue is filled with fifteen F2 presses, and taking one frees exactly one place.
TEST(KeyQueue, AFreedPlaceTakesTheNextPress) {
  install_test_host();
  for (int i = 0; i < 15; ++i) post_key_press(Key::f2, 0, 0);
  EXPECT_EQ(inkey_string(), extended_key(60));
  // This Alt+left press takes the freed place, while the right press after it finds the queue full
  // and is dropped.
  post_key_press(Key::left, 0, mod_alt);
  post_key_press(Key::right, 0, 0);
  // The fourteen remaining F2 presses come out first, so Alt+left follows as its Alt code 155.
  for (int i = 0; i < 14; ++i) inkey_string();
  EXPECT_EQ(inkey_string(), extended_key(155));
  EXPECT_EQ(inkey_string(), "");
}

// key_is_down gives -1 for a held key and 0 otherwise, and tracks each key on its own.
TEST(HeldKeys, TellTheStateAtTheMomentOfTheCall) {
  install_test_host();
  EXPECT_EQ(key_is_down(held_left_alt), 0);
  set_key_held(held_left_alt, true);
  set_key_held(held_left, true);
  EXPECT_EQ(key_is_down(held_left_alt), -1);
  EXPECT_EQ(key_is_down(held_left), -1);
  EXPECT_EQ(key_is_down(held_up), 0);
  set_key_held(held_left, false);
  EXPECT_EQ(key_is_down(held_left), 0);
  EXPECT_EQ(key_is_down(held_left_alt), -1);
}

TEST(PauseKey, SuspendsUntilAKeyWhichIsSwallowed) {
  TestHost& h = install_test_host();
  int waits = 0;
  // The host calls this on every idle wait of the pause, and the third call posts 'x'.
  h.on_idle = [&] {
    if (++waits == 3) post_key_press(Key::character, 'x', 0);
  };
  post_pause();
  honour_pause();
  // Exactly three waits show that the pause returned on the first key; 'x' never reaches the
  // queue, so the later 'y' is the next key taken.
  EXPECT_EQ(waits, 3);
  post_key_press(Key::character, 'y', 0);
  EXPECT_EQ(inkey_string(), "y");
}

// A pause is pending when the step runs, and the run is expected to end by a stop that the host
// records, with no key needed.
TEST(PauseKey, AStopEndsThePause) {
  TestHost& h = install_test_host();
  post_pause();
  EXPECT_TRUE(runs_until_stop([] { end_step(1); }));
  EXPECT_TRUE(h.stopped);
}

}  // namespace
