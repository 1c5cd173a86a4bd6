/*
 * Turns positioned reads of a source into the parts of a screen file. readPlaces must run before
 * the map, patterns or colours are read: it sets the bases that readPattern and readColor add to
 * and the cursor that nextMapEntry moves. checkSignature depends on none of these.
 */
#include "format/ScreenFile.h"

#include <algorithm>
#include <array>

namespace s2draw {

bool ScreenFile::checkSignature(std::source_location where) {
    std::array<std::uint8_t, Signature.size()> start{};
    source_.readAtOnce(1, start, where);
    return std::equal(start.begin(), start.end(), Signature.begin(),
                      [](std::uint8_t byte, char expected) { return byte == static_cast<std::uint8_t>(expected); });
}

ScreenFile::Places ScreenFile::readPlaces(const PlaceReport& report, std::source_location where) {
    auto tell = [&report](Place place, std::int32_t value) {
        if (report) report(place, value);
    };

    const std::int32_t patternLow = readByte(PatternFieldLow, where);
    const std::int32_t patternHigh = readByte(PatternFieldHigh, where);
    // A low byte of 16 and a high byte of 32 give 32 * 256 + 16 + 52 = 8260.
    places_.patternBase = patternBaseOf(patternLow, patternHigh);
    tell(Place::PatternBase, places_.patternBase);

    const std::int32_t mapLow = readByte(MapFieldLow, where);
    const std::int32_t mapHigh = readByte(MapFieldHigh, where);
    places_.mapStart = mapStartOf(mapLow, mapHigh);
    // Calling readPlaces again therefore rewinds the walk to tile 0.
    mapCursor_ = places_.mapStart;
    tell(Place::MapStart, places_.mapStart);

    const std::uint32_t colorHigh = readByte(ColorFieldHigh, where);
    const std::uint32_t colorMiddle = readByte(ColorFieldMiddle, where);
    const std::uint32_t colorLow = readByte(ColorFieldLow, where);
    places_.colorBase = colorBaseFor(colorFieldOf(colorHigh, colorMiddle, colorLow));
    tell(Place::ColorBase, places_.colorBase);

    return places_;
}

MapEntry ScreenFile::nextMapEntry(std::source_location where) {
    std::array<std::uint8_t, 2> word;
    source_.read(mapCursor_, word, where);
    // Moved only after the read, so a read that throws leaves the cursor on the same word.
    mapCursor_ += 2;
    return wordAt(word.data());
}

TilePattern ScreenFile::readPattern(MapEntry word, std::source_location where) {
    TilePattern pattern;
    // The + 1 turns the 0-based offset into a 1-based position: base 52 and word 2 give 52 + 64 +
    // 1 = 117.
    source_.read(static_cast<std::int32_t>(places_.patternOffset(word) + 1), pattern, where);
    return pattern;
}

}  // namespace s2draw
