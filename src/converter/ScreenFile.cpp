/*
 * Finds the map, the patterns and the colour table through header fields, and reads map words and
 * patterns from there. readPlaces must come first, since places_ starts as zeros and the later
 * positions are built on it. After that nextMapEntry walks the map, and each word it gives is what
 * readPattern takes to find a tile.
 */
#include "converter/ScreenFile.h"

#include "files/BinaryFile.h"

namespace s2draw {

namespace {

// Header positions (1-based) of the fields' bytes.
constexpr std::int32_t PatternFieldLow = 50;
constexpr std::int32_t PatternFieldHigh = 51;
constexpr std::int32_t MapFieldLow = 34;
constexpr std::int32_t MapFieldHigh = 35;
constexpr std::int32_t ColorFieldHigh = 66;
constexpr std::int32_t ColorFieldMiddle = 67;
constexpr std::int32_t ColorFieldLow = 68;

// What each field is moved by to give its place.
constexpr std::int32_t PatternBaseShift = 52;
constexpr std::int32_t MapCursorShift = 37;
constexpr std::uint32_t ColorBaseShift = 17;

}  // namespace

// The largest sum, 0xFFFFFF + 17 = 16777232, fits in 32 bits. A field of 16777200 gives 16777217,
// which the float rounds to 16777216.
std::int32_t colorBaseFor(std::uint32_t colorField) {
    return static_cast<std::int32_t>(static_cast<float>(colorField + ColorBaseShift));
}

ScreenFile::ScreenFile(BinaryFile& files) : files_(files) {}

bool ScreenFile::checkSignature(std::source_location where) {
    Bytes start(Signature.size(), '\0');
    files_.get(FileNumber, 1, start, where);
    return start == Signature;
}

ScreenFile::Places ScreenFile::readPlaces(const PlaceReport& report, std::source_location where) {
    auto tell = [&report](Place place, std::int32_t value) {
        if (report) report(place, value);
    };

    const std::int32_t patternLow = readByte(PatternFieldLow, where);
    const std::int32_t patternHigh = readByte(PatternFieldHigh, where);
    // Low byte first, unlike the colour field: bytes 0x20 and 0x01 give 256 + 32 + 52 = 340.
    places_.patternBase = patternHigh * 256 + patternLow + PatternBaseShift;
    tell(Place::PatternBase, places_.patternBase);

    const std::int32_t mapLow = readByte(MapFieldLow, where);
    const std::int32_t mapHigh = readByte(MapFieldHigh, where);
    places_.mapCursor = mapHigh * 256 + mapLow + MapCursorShift;
    tell(Place::MapCursor, places_.mapCursor);

    const std::uint32_t colorHigh = readByte(ColorFieldHigh, where);
    const std::uint32_t colorMiddle = readByte(ColorFieldMiddle, where);
    const std::uint32_t colorLow = readByte(ColorFieldLow, where);
    places_.colorBase = colorBaseFor((colorHigh << 16) | (colorMiddle << 8) | colorLow);
    tell(Place::ColorBase, places_.colorBase);

    return places_;
}

MapEntry ScreenFile::nextMapEntry(std::source_location where) {
    const unsigned high = readByte(places_.mapCursor, where);
    const unsigned low = readByte(places_.mapCursor + 1, where);
    // Moved on only after both reads, so a read that throws leaves the cursor on the same word.
    places_.mapCursor += 2;
    return static_cast<MapEntry>(high * 256 + low);
}

TilePattern ScreenFile::readPattern(MapEntry word, std::source_location where) {
    // This offset is 0-based, and z counts from 1 to make the positions 1-based: with patternBase
    // 340, word 3 gives 436 and the bytes at 437 to 500.
    const std::int32_t start = places_.patternBase + PatternUnit * static_cast<std::int32_t>(word);
    TilePattern pattern{};
    for (std::int32_t z = 1; z <= PatternBytes; ++z) {
        pattern[static_cast<std::size_t>(z - 1)] = readByte(start + z, where);
    }
    return pattern;
}

}  // namespace s2draw
