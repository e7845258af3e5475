// Typed answers: the line editor that reads keys from the key queue, echoes them at the
// text cursor and gives the answer when Enter is pressed.
#pragma once

#include <string>

// Reads an answer into answer with the automatic display on; returns early, with the answer
// as far as it was typed, when a stop is requested (the caller then calls stop_program).
void input_from_keyboard(std::string& answer);
