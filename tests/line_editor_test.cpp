// Typed answers: the key rules of the line editor, and the wait that reads the key queue,
// echoes on the screen and runs the automatic display.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "display.h"
#include "draw.h"
#include "host.h"
#include "image.h"
#include "keyboard.h"
#include "line_editor.h"
#include "step_requests.h"
#include "test_host.h"
#include "text_cells.h"

namespace {

using Keys = std::vector<std::string>;

// Every byte of the text as a key of its own.
Keys typed(const std::string& text) {
  Keys keys;
  for (char c : text) keys.push_back(std::string(1, c));
  return keys;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Keys enter = {"\r"};
std::string code(int n) { return std::string(1, '\0') + static_cast<char>(n); }

std::string answer_of(const Keys& keys) {
  LineEditor editor;
  for (const std::string& key : keys) editor.feed(key);
  return editor.answer();
}

struct AnswerCase {
  const char* name;
  Keys keys;
  std::string answer;
};

TEST(LineEditor, StoresTheAnswerAsTyped) {
  const std::vector<AnswerCase> cases = {
      {"letter", typed("q\r"), "q"},
      {"capital", typed("Q\r"), "Q"},
      {"blanks kept", typed(" q \r"), " q "},
      {"empty", enter, ""},
      {"one quote", typed("\"\r"), ""},
      {"two quotes", typed("\"\"\r"), ""},
      {"quoted comma", typed("\"a,b\"\r"), "a,b"},
      {"quoted blanks", typed("\" a \"\r"), " a "},
      {"unquoted comma refused", typed("a,b,\r"), "ab"},
      {"comma after the closing quote", typed("\"a\",b\r"), "a"},
      {"nothing after the closing quote", typed("\"ab\"cd\r"), "ab"},
      {"open quote runs to the end", typed("\"ab,c\r"), "ab,c"},
      {"later quote is ordinary", typed("a\"b\r"), "a\"b"},
      {"Esc is a character",
       typed("a\x1b"
             "b\r"),
       "a\x1b"
       "b"},
      {"Delete is a character", typed("a\x7f\r"), "a\x7f"},
      {"Backspace", typed("abc\b\bx\r"), "ax"},
      {"Backspace on nothing", typed("\b\ba\r"), "a"},
      {"Backspace reopens a quote", typed("\"ab\"\bc\"d\r"), "abc"},
      {"Tab pads to 8", typed("ab\t\r"), "ab      "},
      {"Tab at a multiple of 8", typed("abcdefgh\t\r"), "abcdefgh        "},
      {"Tab inside a quote", typed("\"a\t\"\r"), "a      "},
      {"ignored control codes",
       typed("a\n\v\f\x1c\x1d\x1e\x1f"
             "b\r"),
       "ab"},
      {"bell", typed("a\a\r"), "a"},
      {"cursor and function keys", Keys{code(75), "a", code(72), code(60), code(155)} + enter, "a"},
  };
  for (const AnswerCase& c : cases) EXPECT_EQ(answer_of(c.keys), c.answer) << c.name;
}

TEST(LineEditor, HoldsAtMost255Characters) {
  EXPECT_EQ(answer_of(typed(std::string(300, 'x')) + enter), std::string(255, 'x'));
  EXPECT_EQ(answer_of(typed(std::string(250, 'x')) + typed("\t\r")), std::string(250, 'x') + "     ");
  EXPECT_EQ(answer_of(typed(std::string(255, 'x')) + typed("\by\r")), std::string(254, 'x') + "y");
}

TEST(LineEditor, SaysHowTheEchoChanges) {
  LineEditor editor;
  EXPECT_EQ(editor.feed("a").added, "a");
  EXPECT_EQ(editor.feed("\t").added, "       ");
  EXPECT_EQ(editor.feed("\b").erased, 1);
  const LineEditor::Edit refused = editor.feed(",");
  EXPECT_EQ(refused.erased, 0);
  EXPECT_EQ(refused.added, "");
  EXPECT_FALSE(refused.ended);
  EXPECT_TRUE(editor.feed("\a").bell);
  EXPECT_TRUE(editor.feed("\r").ended);
}

// The wait on a screen, with keys handed in while it waits.
class TypedAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    h = &install_test_host();
    set_screen(new_image(1280, 900, 32));
    clear_screen();
    set_color(rgba_color(255, 255, 255, 255));
    h->on_idle = [this] { give_next_key(); };
  }

  void give_next_key() {
    if (next < pending.size())
      inject_key(pending[next++]);
    else
      request_stop();
  }

  TestHost* h = nullptr;
  Keys pending;
  std::size_t next = 0;
};

TEST_F(TypedAnswer, EchoesAtTheCursorAndEndsOnTheNextRow) {
  locate_cursor(5, 3);
  pending = typed("ab\bc\r");
  std::string answer;
  input_from_keyboard(answer);
  EXPECT_EQ(answer, "ac");
  EXPECT_TRUE(cell_shows(5, 3, 'a', opaque_white));
  EXPECT_TRUE(cell_shows(5, 4, 'c', opaque_white));
  EXPECT_TRUE(cell_shows(5, 5, ' ', opaque_white));
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 1);
  EXPECT_FALSE(stop_requested());
}

// The row above ends in the screen's last text column, whatever the screen's width.
TEST_F(TypedAnswer, BackspaceAtTheStartOfARowErasesTheEndOfTheRowAbove) {
  for (const int width : {1280, 640}) {
    SCOPED_TRACE(width);
    const int last_column = width / 8;
    set_screen(new_image(width, 900, 32));
    clear_screen();
    locate_cursor(7, last_column);
    pending = typed("xy\b\b\r");
    next = 0;
    std::string answer = "old";
    input_from_keyboard(answer);
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(cell_shows(7, last_column, ' ', opaque_white));
    EXPECT_TRUE(cell_shows(8, 1, ' ', opaque_white));
    EXPECT_EQ(cursor_row(), 8);
  }
}

TEST_F(TypedAnswer, ReadsKeysThatWaitedBeforeTheCall) {
  for (const std::string& key : typed("\"q,r\"\rz")) inject_key(key);
  h->on_idle = [] { FAIL() << "the keys that waited were not enough"; };
  std::string answer;
  input_from_keyboard(answer);
  EXPECT_EQ(answer, "q,r");
  EXPECT_EQ(inkey_string(), "z");  // a key after Enter is left for the caller
}

TEST_F(TypedAnswer, AStopEndsTheWaitWithTheAnswerSoFar) {
  pending = typed("ab");
  std::string answer;
  input_from_keyboard(answer);
  EXPECT_TRUE(stop_requested());
  EXPECT_EQ(answer, "ab");
}

TEST_F(TypedAnswer, TurnsTheAutomaticDisplayOnOnlyForTheWait) {
  for (bool on_before : {false, true}) {
    set_auto_display(on_before);
    bool on_while_waiting = false;
    h->on_idle = [&] {
      on_while_waiting = auto_display_on();
      inject_key("\r");
    };
    std::string answer;
    input_from_keyboard(answer);
    EXPECT_TRUE(on_while_waiting);
    EXPECT_EQ(auto_display_on(), on_before);
  }
}

// While nothing on the screen changes the wait has no time limit; an echo ends it in time for
// the automatic display, which shows the echo once.
TEST_F(TypedAnswer, WaitsWithoutATimeLimitUntilAnEchoIsToBeShown) {
  display_frame();  // the first hand-over: the screen is shown, nothing new is to be shown
  struct Idle {
    int time_limit;
    int frames_shown;
  };
  std::vector<Idle> idles;
  pending = typed("a\r");
  h->on_idle = [&] {
    idles.push_back({h->idle_time_limit, h->frames_presented});
    if (h->idle_time_limit == Host::no_time_limit)
      give_next_key();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(h->idle_time_limit));  // as a host waits
  };
  const int shown_before = h->frames_presented;
  std::string answer;
  input_from_keyboard(answer);
  ASSERT_EQ(answer, "a");
  // No limit before the key; then waits until the echo is due, until it has been shown once;
  // then no limit again until Enter.
  ASSERT_GE(idles.size(), 3u);
  EXPECT_EQ(idles.front().time_limit, Host::no_time_limit);
  EXPECT_EQ(idles.front().frames_shown, shown_before);
  for (std::size_t i = 1; i + 1 < idles.size(); ++i) {
    EXPECT_GE(idles[i].time_limit, 0) << "wait " << i;
    EXPECT_LE(idles[i].time_limit, 32) << "wait " << i;
    EXPECT_EQ(idles[i].frames_shown, shown_before) << "wait " << i;
  }
  EXPECT_EQ(idles.back().time_limit, Host::no_time_limit);
  EXPECT_EQ(idles.back().frames_shown, shown_before + 1);
  EXPECT_TRUE(cell_shows(1, 1, 'a', opaque_white));
}

}  // namespace
