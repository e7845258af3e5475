// Keys of the main window, read on the window thread's own X connection: FreeGLUT delivers
// neither Pause nor Break, and gives Ctrl+2 and Ctrl+space alike as byte 0, so the keys are
// taken from the X server's own key events, with the key's unshifted symbol. The keypad's
// keys with Num Lock off are the cursor keys they show.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "glut_host_x.h"
#include "host_calls.h"

namespace {

struct SpecialKey {
  KeySym symbol;
  Key key;
};

constexpr SpecialKey special_keys[] = {
    {XK_Left, Key::left},     {XK_Up, Key::up},      {XK_Right, Key::right},   {XK_Down, Key::down},
    {XK_F1, Key::f1},         {XK_F2, Key::f2},      {XK_F3, Key::f3},         {XK_F4, Key::f4},
    {XK_F5, Key::f5},         {XK_F6, Key::f6},      {XK_F7, Key::f7},         {XK_F8, Key::f8},
    {XK_F9, Key::f9},         {XK_F10, Key::f10},    {XK_F11, Key::f11},       {XK_F12, Key::f12},
    {XK_Home, Key::home},     {XK_End, Key::end},    {XK_Prior, Key::page_up}, {XK_Next, Key::page_down},
    {XK_Insert, Key::insert}, {XK_Delete, Key::del},
};

const SpecialKey* special_key(KeySym symbol) {
  for (const SpecialKey& s : special_keys)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

// The cursor key a keypad key stands for while Num Lock is off (its typed symbol is then a
// keypad cursor symbol); 0 for every other key.
KeySym keypad_cursor_key(KeySym typed) {
  switch (typed) {
    case XK_KP_Left: return XK_Left;
    case XK_KP_Up: return XK_Up;
    case XK_KP_Right: return XK_Right;
    case XK_KP_Down: return XK_Down;
    case XK_KP_Home: return XK_Home;
    case XK_KP_End: return XK_End;
    case XK_KP_Prior: return XK_Prior;
    case XK_KP_Next: return XK_Next;
    case XK_KP_Insert: return XK_Insert;
    case XK_KP_Delete: return XK_Delete;
    default: return 0;
  }
}

// A key event looked up once: the key's unshifted symbol, or the cursor key a keypad key
// stands for, and the bytes it types with the modifiers held.
struct KeyLookup {
  KeySym symbol = NoSymbol;
  char typed[8] = {};
  int length = 0;
};

KeyLookup look_up(XKeyEvent& event) {
  KeyLookup key;
  KeySym typed_symbol = NoSymbol;
  key.length = XLookupString(&event, key.typed, sizeof key.typed, &typed_symbol, nullptr);
  const KeySym cursor = keypad_cursor_key(typed_symbol);
  key.symbol = cursor != 0 ? cursor : XLookupKeysym(&event, 0);
  return key;
}

// The code key_is_down knows a key by; 0 for the keys it does not know.
int held_code(KeySym symbol) {
  switch (symbol) {
    case XK_Alt_L: return held_left_alt;
    case XK_Left: return held_left;
    case XK_Up: return held_up;
    case XK_Right: return held_right;
    case XK_Down: return held_down;
    default: return 0;
  }
}

void track_held(const KeyLookup& key, bool down) {
  if (const int code = held_code(key.symbol)) set_key_held(code, down);
}

// Keys released while another window has the focus send no release here: forget them.
void release_held_keys() {
  for (KeySym symbol : {XK_Alt_L, XK_Left, XK_Up, XK_Right, XK_Down})
    set_key_held(held_code(symbol), false);
}

int modifiers_of(unsigned state) {
  return ((state & ShiftMask) ? mod_shift : 0) | ((state & ControlMask) ? mod_ctrl : 0) |
         ((state & Mod1Mask) ? mod_alt : 0);
}

// The byte a key types without modifiers: Latin-1 symbols are their own byte, and the
// keys Backspace, Tab, Enter and Esc their control code; 0 for anything else.
char unshifted_byte(KeySym symbol) {
  if (symbol >= 0x20 && symbol <= 0xff) return static_cast<char>(symbol);
  switch (symbol) {
    case XK_BackSpace: return 8;
    case XK_Tab: return 9;
    case XK_Return: return 13;
    case XK_Escape: return 27;
    default: return 0;
  }
}

void key_pressed(const XKeyEvent& event, const KeyLookup& key) {
  const KeySym symbol = key.symbol;
  const int modifiers = modifiers_of(event.state);
  if (symbol == XK_Pause || symbol == XK_Break) {
    // Ctrl+Pause is the break key.
    if ((event.state & ControlMask) || symbol == XK_Break)
      request_stop();
    else
      post_pause();
    return;
  }
  if (IsModifierKey(symbol)) return;  // a modifier alone queues nothing
  if (const SpecialKey* s = special_key(symbol)) {
    if (s->key == Key::f4 && (modifiers & mod_alt))
      request_stop();  // Alt+F4 closes the window
    else
      post_key_press(s->key, 0, modifiers);
    return;
  }
  const char unshifted = unshifted_byte(symbol);
  if (key.length == 1)
    post_key_press(Key::character, key.typed[0], modifiers, unshifted);
  else if (unshifted != 0)
    post_key_press(Key::character, unshifted, modifiers, unshifted);
}

}  // namespace

bool take_key_event(XEvent& event, bool box_up) {
  if (event.type == FocusOut) release_held_keys();
  if (event.type != KeyPress && event.type != KeyRelease) return false;
  const KeyLookup key = look_up(event.xkey);
  track_held(key, event.type == KeyPress);
  if (event.type == KeyPress && !box_up) key_pressed(event.xkey, key);
  return true;
}
