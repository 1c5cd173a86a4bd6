#pragma once
// The map as a table that a spreadsheet or a script edits: 64 lines of 64 map words, row by row
// from the top, each line's words from the left, in decimal and separated by commas. Read back, a
// word may also be written in hexadecimal after "0x" (or "0X"), and blanks around a word are let
// be; lines end with LF or CR LF.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/ScreenFormat.h"

namespace s2draw {

using MapWords = std::array<MapEntry, TileCount>;

std::string writeMapCsv(std::span<const MapEntry, TileCount> words);

// Why a table is not a map, where it is seen: a 1-based line and byte column.
struct MapCsvProblem {
    enum class What {
        NotAWord,    // not a decimal or 0x hexadecimal number (an empty place between commas too)
        PastLargest, // a word past 65535
        WordCount,   // a line of other than 64 words; count says how many, column is the line's end
        LineCount,   // other than 64 lines; count says how many; line is the
                     // first missing one, or the first one too many
    };
    What what;
    int line = 0;
    int column = 0;
    int count = 0;
    bool operator==(const MapCsvProblem&) const = default;
};

struct MapCsvReading {
    MapWords words{};                     // whole when problems is empty
    std::vector<MapCsvProblem> problems;  // in the order of the text
};

MapCsvReading readMapCsv(std::string_view text);

}  // namespace s2draw
