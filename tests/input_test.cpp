// Keyboard and mouse in the editing loop: the command table with its wrap-around and 16-bit
// offsets, the left Alt nudges, keys that match no row, the drag as the sum of two
// positions, several events in one pass, and a key or a dialogue during a drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "key_codes.h"
#include "keyboard.h"
#include "mouse.h"
#include "routines.h"
#include "step_requests.h"

namespace {

// Every test starts from a 5 x 3 grid of the 2 x 2 white tile "t", with the selection in cell (1,
// 1).
class InputTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    write_picture("tiles/t.png", 2, 2, 0xFFFFFFFFu);
    make_grid(5, 3, "t");
    ed.bundle_name = "cave";
    ed.selected_x = 1;
    ed.selected_y = 1;
  }
  // Components 1 and 2 are the x and y offsets that set_offsets writes.
  int16_t offset(int component) const {
    return tile_offset(ed.grid, ed.selected_x, ed.selected_y, component);
  }
  void set_offsets(int16_t x, int16_t y) {
    set_tile_offset(ed.grid, ed.selected_x, ed.selected_y, 1, x);
    set_tile_offset(ed.grid, ed.selected_x, ed.selected_y, 2, y);
  }
  // One pass of the input steps, the way the editing loop runs them.
  void input_pass() {
    // The screen is cleared first, so screen_is_black afterwards tells whether this pass drew the
    // status panel.
    clear_screen();
    read_keys(ed);
    read_mouse(ed);
  }
  static bool screen_is_black() {
    const auto& p = screen_image()->pixels;
    return std::all_of(p.begin(), p.end(), [](uint32_t v) { return v == opaque_black; });
  }
};

TEST_F(InputTest, TheCommandTable) {
  struct Case {
    const char* what;
    int16_t across, down;
    int16_t from_x, from_y, from_offset_x, from_offset_y;
    std::function<void()> press;
    int16_t to_x, to_y, to_offset_x, to_offset_y;
  };
  // Non-character keys are posted with character 0; the modifiers come as the window's bit mask.
  const auto press = [](Key key, int modifiers = 0) {
    return [=] { post_key_press(key, 0, modifiers); };
  };
  const auto type = [](char c, int modifiers = 0) {
    return [=] { post_key_press(Key::character, c, modifiers); };
  };
  // Left Alt and the listed arrows held while the key is taken.
  const auto with_left_alt = [](std::vector<int> arrows, std::function<void()> key) {
    // The held states are set before the key is posted, so read_keys sees them when it takes that
    // key.
    return [=] {
      set_key_held(held_left_alt, true);
      for (int code : arrows) set_key_held(code, true);
      key();
    };
  };
  // Each row gives the grid size, the starting cell and offsets, the key, and the expected cell
  // and offsets. Cursor keys wrap: left from column 1 of 5 gives column 5. Offsets wrap in 16
  // bits: 6 on x 32767 gives -32768. 5 zeroes both offsets, and left Alt with left and up held
  // turns (3, -7) into (2, -8). Ctrl, the right Alt and keys of no row change nothing.
  const std::vector<Case> cases = {
      {"left from column 1", 5, 3, 1, 2, 0, 0, press(Key::left), 5, 2, 0, 0},
      {"right from column 5", 5, 3, 5, 2, 0, 0, press(Key::right), 1, 2, 0, 0},
      {"up from row 1", 5, 3, 2, 1, 0, 0, press(Key::up), 2, 3, 0, 0},
      {"down from row 3", 5, 3, 2, 3, 0, 0, press(Key::down), 2, 1, 0, 0},
      {"right inside the grid", 5, 3, 2, 2, 0, 0, press(Key::right), 3, 2, 0, 0},
      {"right onto the last column", 5, 3, 4, 2, 0, 0, press(Key::right), 5, 2, 0, 0},
      {"down onto the last row", 5, 3, 2, 2, 0, 0, press(Key::down), 2, 3, 0, 0},
      {"right onto column 32767", 32767, 1, 32766, 1, 0, 0, press(Key::right), 32767, 1, 0, 0},
      {"left in one column", 1, 3, 1, 2, 0, 0, press(Key::left), 1, 2, 0, 0},
      {"right in one column", 1, 3, 1, 2, 0, 0, press(Key::right), 1, 2, 0, 0},
      {"right from column 32767", 32767, 1, 32767, 1, 0, 0, press(Key::right), 1, 1, 0, 0},
      {"left from column 1 of 32767", 32767, 1, 1, 1, 0, 0, press(Key::left), 32767, 1, 0, 0},
      {"Shift with a cursor key", 5, 3, 1, 1, 0, 0, press(Key::left, mod_shift), 5, 1, 0, 0},
      {"6 past 32767", 5, 3, 2, 2, 32767, 4, type('6'), 2, 2, -32768, 4},
      {"4 past -32768", 5, 3, 2, 2, -32768, 4, type('4'), 2, 2, 32767, 4},
      {"8", 5, 3, 2, 2, 3, -32768, type('8'), 2, 2, 3, 32767},
      {"2", 5, 3, 2, 2, 3, 32767, type('2'), 2, 2, 3, -32768},
      {"5", 5, 3, 2, 2, 3, -7, type('5'), 2, 2, 0, 0},
      {"Shift with 6", 5, 3, 2, 2, 3, -7, type('6', mod_shift), 2, 2, 4, -7},
      {"left Alt with the left arrow", 5, 3, 2, 2, 3, -7,
       with_left_alt({held_left}, press(Key::left, mod_alt)), 2, 2, 2, -7},
      {"left Alt with the left and the up arrow", 5, 3, 2, 2, 3, -7,
       with_left_alt({held_left, held_up}, press(Key::up, mod_alt)), 2, 2, 2, -8},
      {"left Alt with the left arrow while 6 is taken", 5, 3, 2, 2, 3, -7,
       with_left_alt({held_left}, type('6')), 2, 2, 3, -7},
      {"the right Alt with a cursor key", 5, 3, 2, 2, 3, -7,
       [] {
         // Only the arrow is held, not left Alt, so the Alt modifier stands for the right Alt and
         // neither nudges nor moves.
         set_key_held(held_left, true);
         post_key_press(Key::left, 0, mod_alt);
       },
       2, 2, 3, -7},
      {"Ctrl with a cursor key", 5, 3, 2, 2, 3, -7, press(Key::left, mod_ctrl), 2, 2, 3, -7},
      {"Ctrl with 6", 5, 3, 2, 2, 3, -7, type('6', mod_ctrl), 2, 2, 3, -7},
      {"F2 with Shift", 5, 3, 2, 2, 3, -7, press(Key::f2, mod_shift), 2, 2, 3, -7},
      {"F3 with Ctrl", 5, 3, 2, 2, 3, -7, press(Key::f3, mod_ctrl), 2, 2, 3, -7},
      {"F2 with Alt", 5, 3, 2, 2, 3, -7, press(Key::f2, mod_alt), 2, 2, 3, -7},
      {"a key of no row", 5, 3, 2, 2, 3, -7, type('x'), 2, 2, 3, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host and a 1280 x 900 screen for every row, so no box or drawing carries over from
    // the row before.
    host = &install_test_host();
    set_screen(new_image(1280, 900, 32));
    make_grid(c.across, c.down, "t");
    ed.selected_x = c.from_x;
    ed.selected_y = c.from_y;
    set_offsets(c.from_offset_x, c.from_offset_y);
    // 99 in both fields proves the reload: it sets shown_offset_x to the new x offset and
    // zoomed_width to 4 for the 2 x 2 tile.
    ed.shown_offset_x = 99;
    ed.zoomed_width = 99;
    c.press();
    input_pass();
    EXPECT_EQ(ed.selected_x, c.to_x);
    EXPECT_EQ(ed.selected_y, c.to_y);
    EXPECT_EQ(offset(1), c.to_offset_x);
    EXPECT_EQ(offset(2), c.to_offset_y);
    // Every key reloads and places the selected tile, and no status panel is drawn.
    EXPECT_EQ(ed.shown_offset_x, c.to_offset_x);
    EXPECT_EQ(ed.zoomed_width, 4);
    EXPECT_TRUE(screen_is_black());
    EXPECT_TRUE(host->boxes.empty());
  }
}

TEST_F(InputTest, SpaceCyclesTheAlignmentModes) {
  // align_mode starts at 0; each space steps it 0, 1, 2 and back to 0.
  for (int16_t expected : {1, 2, 0, 1}) {
    inject_key(" ");
    input_pass();
    EXPECT_EQ(ed.align_mode, expected);
  }
}

TEST_F(InputTest, APassWithoutAKeyDrawsTheStatusPanel) {
  // Each entry leaves the key queue empty, so the pass must draw the panel and leave zoomed_width
  // untouched.
  const std::vector<std::function<void()>> no_key = {
      [] {}, [] { post_key_press(Key::character, 27, mod_alt); },  // Alt with Esc queues nothing
      [] { post_key_press(Key::character, ' ', mod_alt); },        // nor Alt with space
  };
  for (const auto& press : no_key) {
    press();
    ed.zoomed_width = 99;
    input_pass();
    EXPECT_FALSE(screen_is_black());
    EXPECT_EQ(ed.zoomed_width, 99);  // nothing was reloaded
  }
}

TEST_F(InputTest, EscEndsTheProgramWithAndWithoutShiftOrCtrl) {
  for (int modifiers : {0, int(mod_shift), int(mod_ctrl)}) {
    host = &install_test_host();
    set_offsets(0, 0);
    // The 6 is queued behind Esc; finding it still queued afterwards shows that read_keys stopped
    // at Esc.
    post_key_press(Key::character, 27, modifiers);
    inject_key("6");
    EXPECT_TRUE(runs_until_stop([&] { read_keys(ed); }));
    EXPECT_EQ(offset(1), 0);
    EXPECT_EQ(inkey_string(), "6");  // nothing after Esc ran
  }
}

// Window coordinates and the button mask, as post_mouse_event takes them.
struct MouseEvent {
  int x, y, buttons;
};

class MouseTest : public InputTest {
 protected:
  // A fresh platform and no drag, for the next case of a table.
  void start_case() {
    // Also clears left_button and dragging, so no drag from the previous row continues.
    host = &install_test_host();
    set_screen(new_image(1280, 900, 32));
    ed.left_button = 0;
    ed.dragging = 0;
  }

  // Posts the events, then runs one pass that takes them all.
  void pass_with(const std::vector<MouseEvent>& events) {
    // Every event is posted before the pass, so read_mouse takes the whole batch in that single
    // pass.
    for (const MouseEvent& e : events) post_mouse_event(e.x, e.y, e.buttons);
    input_pass();
  }
};

TEST_F(MouseTest, ClicksAndDrags) {
  struct Case {
    const char* what;
    std::vector<std::vector<MouseEvent>> passes;
    int16_t offset_x, offset_y;
    int16_t dragging;
  };
  // up is a mask with no button held.
  const int down = button_left, up = 0;
  // The written offset is press position plus current position minus the screen size. A press at
  // (700, 400) gives 700+700-1280 = 120 and 400+400-900 = -100; moving to (710, 405) gives 130 and
  // -95. A press followed by moves in one pass counts from the last move: 710+710-1280 = 140. A
  // press and release in one pass, or a pass that ends in a release, writes nothing, so the
  // offsets keep the 5 and 6 they started with.
  const std::vector<Case> cases = {
      {"no event", {{}}, 5, 6, 0},
      {"a click taken over two passes", {{{700, 400, down}}, {{700, 400, up}}}, 120, -100, 0},
      {"a click at the centre", {{{640, 450, down}}, {{640, 450, up}}}, 0, 0, 0},
      {"a drag from (700, 400) to (710, 405)", {{{700, 400, down}}, {{710, 405, down}}}, 130, -95, 1},
      {"then released, later moves not applied",
       {{{700, 400, down}}, {{710, 405, down}}, {{720, 420, down}, {730, 430, up}}},
       130,
       -95,
       0},
      {"press and release in one pass", {{{700, 400, down}, {700, 400, up}}}, 5, 6, 0},
      {"a press and moves in one pass start at the last move",
       {{{700, 400, down}, {705, 402, down}, {710, 405, down}}},
       140,
       -90,
       1},
      {"a held button writes in passes without events", {{{700, 400, down}}, {}}, 120, -100, 1},
      {"a right button drags nothing", {{{700, 400, button_right}}}, 5, 6, 0},
      {"the extreme corners", {{{0, 0, down}}, {{1279, 899, down}}}, -1, -1, 1},
      {"from the top-left corner", {{{0, 0, down}}}, -1280, -900, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_case();
    // Every row starts from offsets 5 and 6, which a row that writes nothing keeps.
    set_offsets(5, 6);
    for (const auto& events : c.passes) pass_with(events);
    EXPECT_EQ(offset(1), c.offset_x);
    EXPECT_EQ(offset(2), c.offset_y);
    EXPECT_EQ(ed.dragging, c.dragging);
  }
}

TEST_F(MouseTest, AKeyDuringADragMovesTheDragToTheNewCell) {
  // The press writes (120, -100) to cell (1, 1); the right key then moves the selection to column
  // 2 before the next move.
  pass_with({{700, 400, button_left}});
  post_key_press(Key::right, 0, 0);
  pass_with({{710, 405, button_left}});
  EXPECT_EQ(ed.selected_x, 2);
  EXPECT_EQ(offset(1), 130);
  EXPECT_EQ(offset(2), -95);
  EXPECT_EQ(tile_offset(ed.grid, 1, 1, 1), 120);  // the first cell keeps the first pass's drag
  // Digit 5 shows 0 and 0 at the reload of its pass; the drag writes its offsets again after.
  inject_key("5");
  pass_with({});
  EXPECT_EQ(ed.shown_offset_x, 0);
  EXPECT_EQ(offset(1), 130);
}

// Mouse events that arrive while a dialogue waits for its answer are taken after it.
TEST_F(MouseTest, ADialogueDuringADrag) {
  struct Case {
    const char* what;
    std::vector<MouseEvent> during_dialogue;
    int16_t offset_x, offset_y;
    int16_t dragging;
  };
  const std::vector<Case> cases = {
      {"released meanwhile", {{710, 405, button_left}, {710, 405, 0}}, 120, -100, 0},
      {"still held", {{710, 405, button_left}}, 130, -95, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_case();
    pass_with({{700, 400, button_left}});
    post_key_press(Key::f2, 0, 0);
    bool answered = false;
    // The first idle call posts the mouse events and answers the dialogue with q and Enter; a
    // second idle call asks for a stop, so a dialogue that stays open cannot hang the test.
    host->on_idle = [&] {
      if (answered) {
        request_stop();
        return;
      }
      answered = true;
      for (const MouseEvent& e : c.during_dialogue) post_mouse_event(e.x, e.y, e.buttons);
      inject_key("q");
      inject_key("\r");
    };
    // The F2 dialogue runs in this pass; only after it closes are the mouse events taken. A
    // release among them ends the drag at (120, -100); a held button moves it to (130, -95).
    pass_with({});
    EXPECT_TRUE(answered);
    EXPECT_EQ(offset(1), c.offset_x);
    EXPECT_EQ(offset(2), c.offset_y);
    EXPECT_EQ(ed.dragging, c.dragging);
  }
}

}  // namespace
