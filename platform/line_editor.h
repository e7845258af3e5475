// Typed answers: the line editor that reads keys from the key queue, echoes them at the
// text cursor and gives the answer when Enter is pressed.
#pragma once

#include <string>

// Reads an answer into answer with the automatic display on; returns early, with the answer
// as far as it was typed, when a stop is requested (the caller then calls stop_program).
void input_from_keyboard(std::string& answer);

// The line editor's rules without the screen: fed one key at a time as inkey_string gives
// it, it keeps the text as typed and says how the echo changes.
class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;

  // What one key did to the echo: characters erased from its end, then characters added.
  struct Edit {
    int erased = 0;
    std::string added;
    bool ended = false;  // Enter: the answer is complete
    bool bell = false;
  };

  Edit feed(const std::string& key);
  // The answer: the text as typed, less the enclosing double quotes of a quoted answer.
  std::string answer() const;

 private:
  bool quoted() const { return !typed_.empty() && typed_[0] == '"'; }
  bool quote_closed() const;
  Edit add(const std::string& text);

  std::string typed_;
};
