/*
 * Converts a header's three fields to places and back, changing no header bytes but the seven that
 * hold the fields.
 */
#include "format/ScreenPlaces.h"

namespace s2draw {

std::int32_t colorBaseFor(std::uint32_t colorField) {
    // Field 16777200 sums to 16777217, which a float cannot hold, and becomes 16777216.
    return static_cast<std::int32_t>(static_cast<float>(colorField + ColorBaseShift));
}

ScreenPlaces placesOf(std::span<const std::uint8_t, HeaderSize> header) {
    auto at = [&header](std::int32_t position) { return header[static_cast<std::size_t>(position - 1)]; };
    return {.patternBase = patternBaseOf(at(PatternFieldLow), at(PatternFieldHigh)),
            .mapStart = mapStartOf(at(MapFieldLow), at(MapFieldHigh)),
            .colorBase = colorBaseFor(colorFieldOf(at(ColorFieldHigh), at(ColorFieldMiddle), at(ColorFieldLow)))};
}

void writePlaces(std::span<std::uint8_t, HeaderSize> header, const ScreenPlaces& places) {
    auto put = [&header](std::int32_t position, std::uint32_t byte) {
        // Keeps the lowest byte, so callers pass quotients unmasked: pattern base 8260 gives field
        // 8208, stored as low 16 and high 8208 / 256 = 32.
        header[static_cast<std::size_t>(position - 1)] = static_cast<std::uint8_t>(byte % 256u);
    };
    const auto patternField = static_cast<std::uint32_t>(places.patternBase - PatternBaseShift);
    const auto mapField = static_cast<std::uint32_t>(places.mapStart - MapStartShift);
    // A rounded base may give back another field than it came from, but one with the same place:
    // 16777216 gives 16777199, which reads as 16777216 again.
    const auto colorField = static_cast<std::uint32_t>(places.colorBase) - ColorBaseShift;
    put(PatternFieldLow, patternField);
    put(PatternFieldHigh, patternField / 256u);
    put(MapFieldLow, mapField);
    put(MapFieldHigh, mapField / 256u);
    put(ColorFieldHigh, colorField / 65536u);
    put(ColorFieldMiddle, colorField / 256u);
    put(ColorFieldLow, colorField);
}

}  // namespace s2draw
