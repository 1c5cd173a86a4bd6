#pragma once
// The table file of ROM hacking, which says which tile shows which text: one entry a line, HEX=CHARS,
// HEX the map word in one to four hexadecimal digits and CHARS one or more UTF-8 characters (taken
// as they are, blanks and "=" included: "20= " is a space). Lines that start with "#" and blank
// lines are let be. Text is written with the longest entry that matches at each place, so that an
// entry for "th" is taken before the one for "t"; where two entries have the same characters the
// first in the file is taken.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "format/ScreenFormat.h"

namespace s2draw {

// Why a line is not an entry, where it is seen: a 1-based line and byte column.
struct TextTableProblem {
    enum class What {
        BadWord,     // not one to four hexadecimal digits before "="
        NoEquals,    // a line with no "="
        NoCharacters,// nothing after "="
        NotUtf8,     // the characters are not UTF-8
    };
    What what;
    int line = 0;
    int column = 0;
    bool operator==(const TextTableProblem&) const = default;
};

struct TextTable {
    std::map<std::string, MapEntry, std::less<>> words;  // the characters of each entry and the word
    std::size_t longest = 0;                             // the most bytes of any entry's characters
};

struct TextTableReading {
    TextTable table;
    std::vector<TextTableProblem> problems;  // in the order of the file
};

TextTableReading readTextTable(std::string_view text);

// One character of a text that no entry begins with, at its first place (0-based, counted in
// characters).
struct MissingCharacter {
    std::string character;
    std::size_t at = 0;
    bool operator==(const MissingCharacter&) const = default;
};

struct TextEncoding {
    std::vector<MapEntry> words;             // whole when missing is empty and utf8 holds
    std::vector<MissingCharacter> missing;   // each character once, in the order of the text
    bool utf8 = true;                        // false: the text is not UTF-8 (nothing else is said)
};

TextEncoding encodeText(const TextTable& table, std::string_view text);

// Bytes of the UTF-8 character that starts text, or 0 when none does (a stray byte, a character cut
// short, an overlong form or a surrogate).
std::size_t utf8CharacterLength(std::string_view text);

}  // namespace s2draw
