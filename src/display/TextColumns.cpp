/*
 * Measures and cuts UTF-8 text by terminal columns. Both public functions walk the text with
 * firstCharacter, which decodes one character and looks it up in the two range tables, so
 * measuring and cutting agree on widths. Each step takes at least one byte, so the loops also end
 * on malformed input.
 */
#include "display/TextColumns.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace s2draw {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The combining marks and zero-width characters of the scripts in common use.
constexpr std::array ZeroWidth{
    Range{0x0300, 0x036F}, Range{0x0483, 0x0489}, Range{0x0591, 0x05BD}, Range{0x0610, 0x061A},
    Range{0x064B, 0x065F}, Range{0x0E31, 0x0E31}, Range{0x0E34, 0x0E3A}, Range{0x0E47, 0x0E4E},
    Range{0x1AB0, 0x1AFF}, Range{0x1DC0, 0x1DFF}, Range{0x200B, 0x200F}, Range{0x20D0, 0x20FF},
    Range{0x3099, 0x309A}, Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F}, Range{0xFEFF, 0xFEFF},
};

// East Asian Wide and Fullwidth characters, and the emoji that terminals draw two columns wide.
constexpr std::array Wide{
    Range{0x1100, 0x115F},   Range{0x2E80, 0x303E},   Range{0x3041, 0x3098},   Range{0x309B, 0x33FF},
    Range{0x3400, 0x4DBF},   Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xAC00, 0xD7A3},
    Range{0xF900, 0xFAFF},   Range{0xFE30, 0xFE4F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},
    Range{0x1F300, 0x1F64F}, Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

template <std::size_t N>
bool inRanges(const std::array<Range, N>& ranges, char32_t c) {
    return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

struct Character {
    std::size_t bytes;
    int columns;
};

// The character at the text's start: its length in bytes and its columns.
Character firstCharacter(std::string_view text) {
    // The text must not be empty; both callers check that first.
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte's high bits give the length: 0xE4 >> 4 is 0xE, so three bytes. A continuation
    // byte such as 0x80 matches no case and gives 0.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || length > text.size()) return {1, 1};
    // The mask drops the length bits: 0xE4 & (0x7F >> 3) leaves 4, and the bytes 0xB8 0xAD then
    // make 0x4E2D, a wide character.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
        // possible start.
        if ((next >> 6) != 0x2) return {1, 1};
        c = (c << 6) | (next & 0x3F);
    }
    if (inRanges(ZeroWidth, c)) return {length, 0};
    return {length, inRanges(Wide, c) ? 2 : 1};
}

}  // namespace

int textColumns(std::string_view utf8) {
    int columns = 0;
    while (!utf8.empty()) {
        const Character c = firstCharacter(utf8);
        columns += c.columns;
        utf8.remove_prefix(c.bytes);
    }
    return columns;
}

std::string_view leadingColumns(std::string_view utf8, int columns) {
    std::size_t end = 0;
    int used = 0;
    while (end < utf8.size()) {
        const Character c = firstCharacter(utf8.substr(end));
        // Two wide characters in 3 columns give only the first. A combining mark still fits when
        // used equals columns, so it stays with its base character.
        if (used + c.columns > columns) break;
        used += c.columns;
        end += c.bytes;
    }
    return utf8.substr(0, end);
}

}  // namespace s2draw
