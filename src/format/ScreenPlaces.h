#pragma once
// Where things lie in a screen file, written once: the three places that the header's fields give
// (and the fields that give a place back), the offset of a map word's pattern, the span of each
// area, and the big-endian words of the map and the colour table. Every reader, the way back and
// the facts take their offsets from here.
//
// Offsets and spans are 0-based, as the way back and JSON count; the places keep the counts that
// the dialogue reports (the map and the colour table as 1-based positions, the pattern base as the
// offset that pattern 0 starts at).
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "format/ScreenFormat.h"

namespace s2draw {

// Bytes [first, end) of a file, 0-based.
struct ByteSpan {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::int64_t size() const { return end - first; }
    bool overlaps(ByteSpan other) const { return first < other.end && other.first < end; }
    bool holds(ByteSpan other) const { return first <= other.first && other.end <= end; }
    bool operator==(const ByteSpan&) const = default;
};

constexpr std::int64_t MapBytes = 2 * std::int64_t{TileCount};
constexpr std::int64_t ColorTableBytes = 2 * std::int64_t{ColorCount};
constexpr std::int64_t HighestWord = 0xFFFF;

struct ScreenPlaces {
    std::int32_t patternBase = 0;  // 0-based offset that pattern 0 starts at
    std::int32_t mapStart = 0;     // 1-based position of tile 0's map word
    std::int32_t colorBase = 0;    // 1-based position of colour 0
    bool operator==(const ScreenPlaces&) const = default;

    // 0-based offset of the first byte of the pattern that a map word gives (a word past 65535 is
    // a place that no word reaches, for the way back's search of room).
    std::int64_t patternOffset(std::int64_t word) const { return std::int64_t{patternBase} + PatternUnit * word; }
    ByteSpan patternOf(std::int64_t word) const { return {patternOffset(word), patternOffset(word) + PatternBytes}; }
    // The lowest word (0 and up, past 65535 too) whose pattern starts at offset or after it.
    std::int64_t firstWordFrom(std::int64_t offset) const {
        return offset <= patternBase ? 0 : (offset - patternBase + PatternUnit - 1) / PatternUnit;
    }
    // 0-based offset of tile (row * 64 + column)'s map word, and of colour index's word.
    std::int64_t mapWordOffset(int tile) const { return std::int64_t{mapStart} - 1 + 2 * std::int64_t{tile}; }
    std::int64_t colorOffset(int index) const { return std::int64_t{colorBase} - 1 + 2 * std::int64_t{index}; }
};

// The areas of a screen file that reading it uses.
enum class ScreenArea { Header, Map, Patterns, Colors };

// The areas: the header up to its last field's byte, the map's 4,096 words, the colour table's 256,
// and the patterns that map words from lowest to highest reach.
constexpr ByteSpan headerSpan() { return {0, HeaderSize}; }
inline ByteSpan mapSpan(const ScreenPlaces& places) { return {places.mapWordOffset(0), places.mapWordOffset(0) + MapBytes}; }
inline ByteSpan colorSpan(const ScreenPlaces& places) {
    return {places.colorOffset(0), places.colorOffset(0) + ColorTableBytes};
}
// The header's, the map's or the colour table's (the patterns' span needs the words).
inline ByteSpan spanOf(ScreenArea area, const ScreenPlaces& places) {
    return area == ScreenArea::Header ? headerSpan() : area == ScreenArea::Map ? mapSpan(places) : colorSpan(places);
}
// The areas that the places alone give, the ones that patterns must leave as they are.
constexpr std::array<ScreenArea, 3> FixedAreas{ScreenArea::Header, ScreenArea::Map, ScreenArea::Colors};
inline ByteSpan patternSpan(const ScreenPlaces& places, std::int64_t lowest, std::int64_t highest) {
    return {places.patternOffset(lowest), places.patternOffset(highest) + PatternBytes};
}
// One past the furthest byte that reading a picture with these places can reach, whatever its map
// words: a reader needs no byte of the file from there on.
inline std::int64_t furthestEnd(const ScreenPlaces& places) {
    return std::max({patternSpan(places, 0, HighestWord).end, mapSpan(places).end, colorSpan(places).end,
                     headerSpan().end});
}

// A map word or a colour word: high byte first.
constexpr std::uint16_t wordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] * 256u + bytes[1]);
}
constexpr std::array<std::uint8_t, 2> wordBytes(std::uint16_t word) {
    return {static_cast<std::uint8_t>(word / 256u), static_cast<std::uint8_t>(word % 256u)};
}
constexpr void putWord(std::uint8_t* bytes, std::uint16_t word) {
    const auto two = wordBytes(word);
    bytes[0] = two[0];
    bytes[1] = two[1];
}

// Each field's value gives its place.
constexpr std::int32_t patternBaseOf(std::int32_t low, std::int32_t high) { return high * 256 + low + PatternBaseShift; }
constexpr std::int32_t mapStartOf(std::int32_t low, std::int32_t high) { return high * 256 + low + MapStartShift; }
constexpr std::uint32_t colorFieldOf(std::uint32_t high, std::uint32_t middle, std::uint32_t low) {
    return high * 65536u + middle * 256u + low;
}
// The colour field's sum is held as a single-precision value does: 24 significant bits, so the
// odd sums past 2^24 move to the neighbouring even mantissa.
std::int32_t colorBaseFor(std::uint32_t colorField);

// The places that a header's fields give.
ScreenPlaces placesOf(std::span<const std::uint8_t, HeaderSize> header);
// The fields that give places, written into a header: the way back of placesOf for places that
// fields can give (a pattern base of 52 ... 65587, a map start of 37 ... 65572, a colour base below
// 2^24 plus 17).
void writePlaces(std::span<std::uint8_t, HeaderSize> header, const ScreenPlaces& places);

}  // namespace s2draw
