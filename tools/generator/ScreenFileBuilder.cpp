/*
 * Builds a screen file in memory, either piece by piece or filled with repeatable random content.
 * The constructor writes the header from a layout, and the same layout then gives the offsets of
 * the map, patterns and colours, so header and data agree. Every write ends in one routine that
 * grows the buffer as needed, so areas can be set in any order, but where two overlap the later
 * write wins. The random generator picks a layout without overlaps and fills it through the same
 * calls.
 */
#include "generator/ScreenFileBuilder.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace s2draw {

ScreenFileBuilder::ScreenFileBuilder(ScreenLayout layout) : layout_(layout) {
    // The header holds this field in three bytes, so a larger value would lose its top bits;
    // 0xFFFFFF is the largest accepted.
    if (layout.colorField >= ColorFieldLimit) throw std::invalid_argument("colour field over 24 bits");
    bytes_.assign(HeaderSize, '\0');
    place(0, ScreenFile::Signature);
    const auto byte = [](unsigned value) { return static_cast<char>(value & 0xFFu); };
    const char mapField[] = {byte(layout.mapField), byte(layout.mapField >> 8u)};
    const char patternField[] = {byte(layout.patternField), byte(layout.patternField >> 8u)};
    const char colorField[] = {byte(layout.colorField >> 16u), byte(layout.colorField >> 8u),
                               byte(layout.colorField)};
    place(33, ByteView(mapField, sizeof mapField));
    place(49, ByteView(patternField, sizeof patternField));
    place(65, ByteView(colorField, sizeof colorField));
}

std::size_t ScreenFileBuilder::patternOffset(MapEntry word) const {
    return layout_.patternField + 52u + std::size_t{PatternUnit} * word;
}

std::size_t ScreenFileBuilder::colorOffset(std::uint8_t index) const {
    return layout_.colorField + 16u + 2u * std::size_t{index};
}

void ScreenFileBuilder::setMapEntry(int tileX, int tileY, MapEntry word) {
    if (tileX < 0 || tileX >= MapTiles || tileY < 0 || tileY >= MapTiles) {
        throw std::out_of_range("tile outside the 64 x 64 map");
    }
    // Tiles are stored row by row: tile (1, 2) is number 2 * 64 + 1 = 129, so its word starts 258
    // bytes into the map.
    placeWord(mapOffset() + 2u * static_cast<std::size_t>(tileY * MapTiles + tileX), word);
}

void ScreenFileBuilder::setPattern(MapEntry word, const TilePattern& pattern) {
    // Neighbouring words share bytes, so setting W + 1 after W replaces the second half of W's
    // pattern.
    place(patternOffset(word), ByteView(reinterpret_cast<const char*>(pattern.data()), pattern.size()));
}

void ScreenFileBuilder::setColor(std::uint8_t index, ColorWord word) {
    placeWord(colorOffset(index), word);
}

void ScreenFileBuilder::placeWord(std::size_t offset, std::uint16_t word) {
    const char bytes[] = {static_cast<char>(word >> 8u), static_cast<char>(word & 0xFFu)};
    place(offset, ByteView(bytes, sizeof bytes));
}

void ScreenFileBuilder::place(std::size_t offset, ByteView bytes) {
    // Only grows, filling any gap with zeros; a write inside the current size leaves the length
    // alone.
    if (bytes_.size() < offset + bytes.size()) bytes_.resize(offset + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

ScreenFileBuilder randomScreenFile(std::uint32_t seed, std::size_t spreadBytes, std::size_t runBytes) {
    // The engine's output sequence is fixed by the standard; the distributions are not, so only
    // the engine's raw values are used.
    std::mt19937 random(seed);
    // The order of the draws is part of the result: moving or adding one changes the file that a
    // seed gives.
    const auto below = [&random](std::uint32_t limit) { return static_cast<std::uint32_t>(random() % limit); };

    // The map, then the colour table, then the patterns, with small random gaps between them.
    ScreenLayout layout;
    layout.mapField = static_cast<std::uint16_t>(ScreenFileBuilder::HeaderSize + below(256));
    const std::uint32_t mapEnd = layout.mapField + 36u + 2u * MapTiles * MapTiles;
    layout.colorField = mapEnd + below(64);  // the table starts 16 bytes past it
    const std::uint32_t colorEnd = layout.colorField + 16u + 2u * 256u;
    // At most 9142 + 63 = 9205, so the cast to 16 bits loses nothing.
    layout.patternField = static_cast<std::uint16_t>(colorEnd + below(64));

    // Raising the spread to one whole pattern first keeps the unsigned subtraction from wrapping.
    const std::size_t usable = std::max<std::size_t>(spreadBytes, PatternBytes) - PatternBytes;
    // A spread of 1000 leaves 936, and 936 / 32 = 29 gives words 0 to 29, whose patterns take 32 *
    // 29 + 64 = 992 bytes.
    const std::uint32_t words =
        static_cast<std::uint32_t>(std::min<std::size_t>(usable / PatternUnit, 0xFFFFu)) + 1u;

    ScreenFileBuilder builder(layout);
    for (int tileY = 0; tileY < MapTiles; ++tileY) {
        for (int tileX = 0; tileX < MapTiles; ++tileX) {
            builder.setMapEntry(tileX, tileY, static_cast<MapEntry>(below(words)));
        }
    }
    for (unsigned index = 0; index < 256; ++index) {
        builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(below(0x10000)));
    }
    Bytes patterns(std::size_t{PatternUnit} * (words - 1) + PatternBytes, '\0');
    // A run of 0 would never advance the loop below.
    const std::size_t run = std::max<std::size_t>(runBytes, 1);
    for (std::size_t at = 0; at < patterns.size(); at += run) {
        const char byte = static_cast<char>(below(256));
        std::fill_n(patterns.begin() + static_cast<std::ptrdiff_t>(at), std::min(run, patterns.size() - at), byte);
    }
    builder.place(builder.patternOffset(0), patterns);
    return builder;
}

}  // namespace s2draw
