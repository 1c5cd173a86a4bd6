#pragma once
// The bytes of a screen file of our own making, for the generator tool, the tests and the
// benchmarks. It is the reader's inverse and lives beside it so that the format's offsets are
// written down twice in one folder; the converter itself never links it.
//
// Areas are placed where the file format puts them (0-based offsets):
//   map word of tile k      at map field + 36 + 2k, high byte first
//   pattern of map word W   at pattern field + 52 + 32W, 64 bytes
//   colour c                at colour field + 16 + 2c, high byte first
// The file grows to hold whatever is placed; bytes never placed are 0.
#include <cstddef>
#include <cstdint>

#include "format/ScreenFile.h"
#include "base/Bytes.h"

namespace s2draw {

// By default the areas follow the header in turn: the map from offset 100, the colour table from
// 8,308 and the patterns from 8,820, so that none of them overwrites another or the header.
struct ScreenLayout {
    std::uint16_t mapField = 64;
    std::uint16_t patternField = 8768;
    std::uint32_t colorField = 8292;  // 24 bits
};

class ScreenFileBuilder {
public:
    static constexpr std::size_t HeaderSize = 68;  // up to the colour field's last byte
    static constexpr std::uint32_t ColorFieldLimit = 1u << 24;

    // The signature and the three header fields.
    explicit ScreenFileBuilder(ScreenLayout layout = {});

    const ScreenLayout& layout() const { return layout_; }

    void setMapEntry(int tileX, int tileY, MapEntry word);
    void setPattern(MapEntry word, const TilePattern& pattern);
    void setColor(std::uint8_t index, ColorWord word);
    // Any bytes at any offset: overlapping patterns, damaged signatures, text after the header.
    void place(std::size_t offset, ByteView bytes);

    std::size_t mapOffset() const { return layout_.mapField + 36u; }
    std::size_t patternOffset(MapEntry word) const;
    std::size_t colorOffset(std::uint8_t index) const;

    const Bytes& bytes() const { return bytes_; }

private:
    void placeWord(std::size_t offset, std::uint16_t word);

    ScreenLayout layout_;
    Bytes bytes_;
};

// A screen file of random content from seed: the map, the colour table (bit 15 set at random too)
// and then patterns that the map words spread over about spreadBytes (at most the 2 MB that 16-bit
// words reach). The pattern bytes come in runs of runBytes equal ones (1: each byte its own; 32:
// each half of a tile one colour, as flat drawn art has them). The same seed, spread and run always
// give the same bytes.
ScreenFileBuilder randomScreenFile(std::uint32_t seed, std::size_t spreadBytes, std::size_t runBytes = 1);

}  // namespace s2draw
