#pragma once
// How many terminal columns a UTF-8 text takes, so that a row of text (view's status row, the
// preview's caption) is cut to the terminal's width by characters, never inside one, and never
// wraps onto the next row (on the bottom row that would scroll the screen). Most characters take a
// column; the wide ones of East Asian scripts and the emoji take two, the combining marks and
// zero-width characters none. A byte that is not part of a UTF-8 character (the terminal shows it
// as one replacement character) takes one.
#include <string_view>

namespace s2draw {

int textColumns(std::string_view utf8);

// The longest start of the text that takes at most columns columns.
std::string_view leadingColumns(std::string_view utf8, int columns);

}  // namespace s2draw
