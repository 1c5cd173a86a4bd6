#include "format/ScreenFile.h"

#include <algorithm>
#include <array>

namespace s2draw {

std::int32_t colorBaseFor(std::uint32_t colorField) {
    return static_cast<std::int32_t>(static_cast<float>(colorField + ColorBaseShift));
}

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
    std::array<std::uint8_t, 2> word;  // high byte first
    source_.read(places_.mapCursor, word, where);
    places_.mapCursor += 2;
    return static_cast<MapEntry>(word[0] * 256u + word[1]);
}

TilePattern ScreenFile::readPattern(MapEntry word, std::source_location where) {
    const std::int32_t start = places_.patternBase + PatternUnit * static_cast<std::int32_t>(word);
    TilePattern pattern;
    source_.read(start + 1, pattern, where);
    return pattern;
}

}  // namespace s2draw
