/*
 * Reads a table of lines such as 0041=A, a hexadecimal word and the characters it stands for, and
 * encodes text into words by it. readTextTable notes a problem for a faulty line and goes on to
 * the next, so one pass reports them together. Both it and encodeText check their characters as
 * UTF-8 before using them, since a length of 0 from utf8CharacterLength would keep encodeText's
 * loops from advancing.
 */
#include "codecs/TextTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "codecs/TextLines.h"

namespace s2draw {

namespace {

using What = TextTableProblem::What;

constexpr std::size_t MostDigits = 4;

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8CharacterLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

// The bytes of text up to its first stray one.
std::size_t utf8Prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8CharacterLength(text.substr(at));
        if (length == 0) break;
        at += length;
    }
    return at;
}

}  // namespace

// Gives the byte length of the character at the start of text, or 0 if text is empty or starts
// with no well-formed one. For E2 82 AC the lead byte gives length 3 and code 2, and the next two
// bytes make the code 82 and then 20AC (hexadecimal).
std::size_t utf8CharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // ED A0 80 passes the bit tests above but gives D800, a surrogate; F4 90 80 80 gives 110000,
    // past the last code point.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF) return 0;
    return length;
}

TextTableReading readTextTable(std::string_view text) {
    TextTableReading reading;
    const std::vector<std::string_view> lines = textLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        const std::string_view entry = lines[i];
        if (entry.empty() || entry.front() == '#') continue;
        // The first equals sign divides the line, so 3D== maps the character = to the word 3D.
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            // A line of blanks alone is as blank as an empty one.
            if (entry.find_first_not_of(" \t") == std::string_view::npos) continue;
            reading.problems.push_back({What::NoEquals, line, 1});
            continue;
        }
        const std::string_view digits = entry.substr(0, equals);
        unsigned word = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), word, 16);
        // from_chars takes no blank, sign or 0x prefix: for 0x41 it stops at the x, and the test
        // of end refuses the line.
        if (digits.empty() || digits.size() > MostDigits || error != std::errc() ||
            end != digits.data() + digits.size()) {
            reading.problems.push_back({What::BadWord, line, 1});
            continue;
        }
        const std::string_view characters = entry.substr(equals + 1);
        // Columns are 1-based and count bytes: in 41=A the sign is at index 2 and the characters
        // start in column 4.
        const int charactersColumn = static_cast<int>(equals) + 2;
        if (characters.empty()) {
            reading.problems.push_back({What::NoCharacters, line, charactersColumn});
            continue;
        }
        if (!isUtf8(characters)) {
            reading.problems.push_back({What::NotUtf8, line, charactersColumn + static_cast<int>(utf8Prefix(characters))});
            continue;
        }
        reading.table.words.emplace(std::string(characters), static_cast<MapEntry>(word));  // the first one stays
        reading.table.longest = std::max(reading.table.longest, characters.size());
    }
    return reading;
}

TextEncoding encodeText(const TextTable& table, std::string_view text) {
    TextEncoding encoding;
    if (!isUtf8(text)) {
        encoding.utf8 = false;
        return encoding;
    }
    std::size_t characterIndex = 0;
    while (!text.empty()) {
        bool found = false;
        // Lengths are in bytes, longest first, and a match is never taken back: with the entries
        // ab, a and bc, the text abc gives the word of ab and then c as missing.
        for (std::size_t length = std::min(table.longest, text.size()); length > 0 && !found; --length) {
            const auto entry = table.words.find(text.substr(0, length));
            if (entry == table.words.end()) continue;
            encoding.words.push_back(entry->second);
            // Counts the characters of the match while text still starts with it, so this must
            // come before remove_prefix.
            for (std::size_t at = 0; at < length; at += utf8CharacterLength(text.substr(at))) ++characterIndex;
            text.remove_prefix(length);
            found = true;
        }
        if (found) continue;
        const std::string_view character = text.substr(0, utf8CharacterLength(text));
        bool named = false;
        // A character is listed once, with the index of its first unmatched occurrence.
        for (const MissingCharacter& m : encoding.missing) named = named || m.character == character;
        if (!named) encoding.missing.push_back({std::string(character), characterIndex});
        ++characterIndex;
        text.remove_prefix(character.size());
    }
    return encoding;
}

}  // namespace s2draw
