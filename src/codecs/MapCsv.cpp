/*
 * Writes a screen map as comma-separated text and reads it back. Reading splits each line at its
 * commas; each field goes through trimmed and then wordOf, whose variant carries either the word
 * or the kind of problem. A problem does not stop the reading: it is collected with its place and
 * the word concerned stays 0, so one pass can report several.
 */
#include "codecs/MapCsv.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "codecs/TextLines.h"

namespace s2draw {

namespace {

using What = MapCsvProblem::What;

constexpr std::uint32_t LargestWord = 0xFFFF;

// offset moves with the blanks taken from the front, so that the caller can report the column of
// the first byte that counts.
std::string_view trimmed(std::string_view field, std::size_t& offset) {
    while (!field.empty() && isBlank(field.front())) {
        field.remove_prefix(1);
        ++offset;
    }
    while (!field.empty() && isBlank(field.back())) field.remove_suffix(1);
    return field;
}

// The word that field holds (blanks trimmed already), or the problem's kind.
std::variant<std::uint32_t, What> wordOf(std::string_view field) {
    int base = 10;
    if (field.starts_with("0x") || field.starts_with("0X")) {
        field.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value, base);
    // from_chars runs past all the digits even on overflow, so a 30-digit number gets by this test
    // and is PastLargest below, while 70000x is NotAWord. A bare 0x is empty by now, where stop
    // equals end, hence the separate test.
    if (field.empty() || stop != end) return What::NotAWord;
    if (error == std::errc::result_out_of_range || value > LargestWord) return What::PastLargest;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string writeMapCsv(std::span<const MapEntry, TileCount> words) {
    std::string text;
    text.reserve(std::size_t{TileCount} * 6);
    for (int tile = 0; tile < TileCount; ++tile) {
        text += std::to_string(words[tile]);
        text += (tile % MapTiles == MapTiles - 1) ? '\n' : ',';
    }
    return text;
}

MapCsvReading readMapCsv(std::string_view text) {
    MapCsvReading reading;
    const std::vector<std::string_view> lines = textLines(text);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const int line = static_cast<int>(row) + 1;
        const std::string_view whole = lines[row];
        int count = 0;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = whole.find(',', start);
            std::size_t offset = start;
            const std::string_view field =
                trimmed(whole.substr(start, comma == std::string_view::npos ? whole.size() - start : comma - start), offset);
            const auto word = wordOf(field);
            if (const auto* what = std::get_if<What>(&word)) {
                reading.problems.push_back({*what, line, static_cast<int>(offset) + 1});
            } else if (row < MapTiles && count < MapTiles) {
                reading.words[row * MapTiles + count] = static_cast<MapEntry>(std::get<std::uint32_t>(word));
            }
            // Bad and surplus fields count too: a comma after the 64th word adds an empty 65th
            // field, giving NotAWord and a WordCount of 65.
            ++count;
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (count != MapTiles) {
            reading.problems.push_back({What::WordCount, line, static_cast<int>(whole.size()) + 1, count});
        }
    }
    if (lines.size() != MapTiles) {
        reading.problems.push_back(
            {What::LineCount, static_cast<int>(std::min<std::size_t>(lines.size(), MapTiles)) + 1, 1,
             static_cast<int>(lines.size())});
    }
    return reading;
}

}  // namespace s2draw
