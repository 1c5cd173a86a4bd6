#pragma once
// The glyphs of code page 437, the character set of the console that the converter's texts are
// written for. A terminal shows them as their Unicode equivalents, so that every byte, control
// codes included, shows as its picture and never acts on the terminal.
#include <string_view>

namespace s2draw {

// The glyph's Unicode code point: 27 is U+2190 (the left arrow), 0 and 255 show as blanks.
char32_t glyphCodePoint(unsigned char byte);

// The same glyph as UTF-8, ready to be sent to a terminal.
std::string_view glyphUtf8(unsigned char byte);

}  // namespace s2draw
