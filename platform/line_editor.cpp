// The line editor for typed answers: the key rules (LineEditor) and the wait that feeds
// it from the key queue and echoes at the text cursor.
#include "line_editor.h"

#include "console.h"
#include "display.h"
#include "host.h"
#include "keyboard.h"
#include "step_requests.h"

namespace {

constexpr char key_bell = 7, key_backspace = 8, key_tab = 9, key_enter = 13;

bool ignored_control(char c) { return c == 10 || c == 11 || c == 12 || (c >= 28 && c <= 31); }

// Takes the last echoed character off the screen: a blank over it, the cursor back on it.
void erase_last_cell() {
  int row = cursor_row();
  int column = cursor_column() - 1;
  if (column < 1) {
    if (row <= 1) return;
    --row;
    column = text_columns();
  }
  locate_cursor(row, column);
  print_string(" ", false);
  locate_cursor(row, column);
}

void show_edit(const LineEditor::Edit& edit) {
  for (int i = 0; i < edit.erased; ++i) erase_last_cell();
  if (!edit.added.empty()) print_string(edit.added, false);
  if (edit.ended) print_string("", true);
  if (edit.bell) host().ring_bell();
}

}  // namespace

bool LineEditor::quote_closed() const { return quoted() && typed_.find('"', 1) != std::string::npos; }

LineEditor::Edit LineEditor::add(const std::string& text) {
  // Nothing may follow the closing quote, and the answer holds at most max_length bytes.
  if (quote_closed()) return {};
  const std::string fits = text.substr(0, max_length - typed_.size());
  typed_ += fits;
  return {0, fits, false, false};
}

LineEditor::Edit LineEditor::feed(const std::string& key) {
  if (key.size() != 1) return {};  // cursor and function keys are read and ignored
  const char c = key[0];
  if (c == key_enter) return {0, "", true, false};
  if (c == key_backspace) {
    if (typed_.empty()) return {};
    typed_.pop_back();
    return {1, "", false, false};
  }
  if (c == key_bell) return {0, "", false, true};
  if (ignored_control(c)) return {};
  if (c == key_tab) {
    const std::size_t padded = (typed_.size() / tab_width + 1) * tab_width;
    return add(std::string(padded - typed_.size(), ' '));
  }
  // A comma separates fields in the files the answers name, so only a quoted answer holds one.
  if (c == ',' && !quoted()) return {};
  return add(key);
}

std::string LineEditor::answer() const {
  if (!quoted()) return typed_;
  const std::size_t closing = typed_.find('"', 1);
  return typed_.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
}

void input_from_keyboard(std::string& answer) {
  const bool auto_display_before = auto_display_on();
  set_auto_display(true);
  LineEditor editor;
  // Exhausted memory elsewhere ends the wait too; the step's end reports it. The wait lasts
  // until a key comes, or until the automatic display is due to show the echo.
  while (!stop_requested() && !out_of_memory_noted()) {
    const std::string key = inkey_string();
    if (key.empty()) {
      host().wait_for_input(refresh_wait_ms());
      refresh_if_due();
      continue;
    }
    const LineEditor::Edit edit = editor.feed(key);
    show_edit(edit);
    if (edit.ended) break;
  }
  answer = editor.answer();
  set_auto_display(auto_display_before);
}
