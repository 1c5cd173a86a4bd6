#pragma once
// The reader of the input screen file (file number 1): the signature, the three places that the
// header gives, the map words, the cell patterns and the colour table.
//
// Every byte comes from its own one-byte get at its 1-based position (the signature from one
// 15-byte get); bytes past the end of the file read as 0. Nothing is kept between calls except the
// places, so when the output is the same file, later reads see the pixels written meanwhile.
#include <array>
#include <cstdint>
#include <functional>
#include <source_location>

#include "files/BinaryFile.h"
#include "runtime/Bytes.h"

namespace s2draw {


using MapEntry = std::uint16_t;   // one tile: its pattern's place in 32-byte units, all 16 bits
using ColorWord = std::uint16_t;  // bits 0-4 red, 5-9 green, 10-14 blue, bit 15 ignored

constexpr int MapTiles = 64;     // tiles across and down
constexpr int CellSize = 8;      // pixels across and down one tile
constexpr int PatternBytes = CellSize * CellSize;
constexpr int PatternUnit = 32;  // a map word counts in these, so patterns may overlap

// The 64 colour indices of one tile, row by row from the top, each row from the left.
using TilePattern = std::array<std::uint8_t, PatternBytes>;

// The three 5-bit components of a colour word, taken as the file means them.
struct ColorComponents {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ColorComponents&) const = default;
};
// Blue is the high byte's bits 2-6, which is bits 10-14 of the word.
constexpr ColorComponents colorComponents(ColorWord word) {
    const unsigned high = word >> 8;
    return {static_cast<std::uint8_t>(word & 31u), static_cast<std::uint8_t>((word >> 5) & 31u),
            static_cast<std::uint8_t>((high / 4) & 31u)};
}

// The colour field's sum is held as a single-precision value does: 24 significant bits, so the
// odd sums past 2^24 move to the neighbouring even mantissa.
std::int32_t colorBaseFor(std::uint32_t colorField);

class ScreenFile {
public:
    static constexpr int FileNumber = 1;
    static constexpr ByteView Signature = "SEGA SATURN SCR";

    // The places in the order in which readPlaces derives them.
    enum class Place { PatternBase, MapCursor, ColorBase };
    struct Places {
        std::int32_t patternBase = 0;  // 0-based offset that pattern 0 starts at
        std::int32_t mapCursor = 0;    // 1-based position of the next map word
        std::int32_t colorBase = 0;    // 1-based position of colour 0
        bool operator==(const Places&) const = default;
    };

    // Told each place as soon as it is derived, before the next header byte is read, so that the
    // report of a failing read follows the places already printed.
    using PlaceReport = std::function<void(Place place, std::int32_t value)>;

    explicit ScreenFile(BinaryFile& files);

    bool checkSignature(std::source_location where = std::source_location::current());

    // Reads the header bytes at positions 50, 51 (pattern field), 34, 35 (map field) and 66, 67, 68
    // (colour field), in that order.
    Places readPlaces(const PlaceReport& report = {},
                      std::source_location where = std::source_location::current());

    // The word at mapCursor (high byte first); mapCursor moves on by 2.
    MapEntry nextMapEntry(std::source_location where = std::source_location::current());
    TilePattern readPattern(MapEntry word,
                            std::source_location where = std::source_location::current());
    // Read from the file at every call: the table is never kept.
    ColorWord readColor(std::uint8_t index,
                        std::source_location where = std::source_location::current()) {
        const std::int32_t position = places_.colorBase + 2 * static_cast<std::int32_t>(index);
        const unsigned high = readByte(position, where);
        const unsigned low = readByte(position + 1, where);
        return static_cast<ColorWord>(high * 256 + low);
    }

    const Places& places() const { return places_; }

private:
    std::uint8_t readByte(std::int32_t position, const std::source_location& where) {
        files_.get(FileNumber, position, byte_, where);
        return byteAt(byte_, 0);
    }

    BinaryFile& files_;
    Places places_{};
    Bytes byte_ = Bytes(1, '\0');  // the one-byte transfer buffer, reused by every read
};

}  // namespace s2draw
