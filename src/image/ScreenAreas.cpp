/*
 * Answers reads by 1-based file position from copies of a screen file's areas. Where an area lies
 * is worked out from areas already held: the header must be filled before any other area is asked
 * for, and the map before the patterns. hold marks an area as held and hands out its room, which
 * the caller must fill before reading from it.
 */
#include "image/ScreenAreas.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "image/MemorySource.h"

namespace s2draw {

// Only the marks go. The buffers and their room stay, so that a later hold can use them again.
void ScreenAreas::clear() {
    for (Held& area : areas_) area.held = false;
}

AreaSpan ScreenAreas::span(Area area) const {
    if (area == Area::Header) return {1, HeaderSize};
    if (!holds(Area::Header)) throw std::logic_error("ScreenAreas: the header is not held yet");
    MemorySource header({areas_[index(Area::Header)].bytes.get(), HeaderSize});
    const ScreenFile::Places places = ScreenFile(header).readPlaces();
    switch (area) {
        case Area::Header: break;
        case Area::Map: return {places.mapCursor, 2 * std::size_t{MapTiles * MapTiles}};
        case Area::Colors: return {places.colorBase, 2 * std::size_t{ColorCount}};
        case Area::Patterns: {
            if (!holds(Area::Map)) throw std::logic_error("ScreenAreas: the map is not held yet");
            const std::uint8_t* map = areas_[index(Area::Map)].bytes.get();
            MapEntry lowest = 0xFFFF;
            MapEntry highest = 0;
            for (std::size_t at = 0; at < areas_[index(Area::Map)].span.size; at += 2) {
                const auto word = static_cast<MapEntry>(map[at] * 256u + map[at + 1]);  // high byte first
                lowest = std::min(lowest, word);
                highest = std::max(highest, word);
            }
            // A pattern starts after patternBase bytes and its place's 32-byte units.
            const std::int64_t first = std::int64_t{places.patternBase} + PatternUnit * std::int64_t{lowest} + 1;
            // Covers everything from the lowest word's pattern to the end of the highest one's.
            // With patternBase 1000 and words 10 to 12 it starts at 1000 + 320 + 1 = 1321 and
            // takes 64 + PatternBytes bytes.
            return {first, std::size_t{PatternUnit} * (highest - lowest) + PatternBytes};
        }
    }
    return {};
}

std::size_t ScreenAreas::largest(Area area) {
    switch (area) {
        case Area::Header: return HeaderSize;
        case Area::Map: return 2 * std::size_t{MapTiles * MapTiles};
        case Area::Colors: return 2 * std::size_t{ColorCount};
        case Area::Patterns: return std::size_t{PatternUnit} * 0xFFFF + PatternBytes;
    }
    return 0;
}

std::span<std::uint8_t> ScreenAreas::hold(Area area) {
    Held& held = areas_[index(area)];
    held.span = span(area);
    if (held.room < held.span.size) {
        // Rounded up to a power of two, so that a slightly larger area later needs no new buffer:
        // 5000 bytes get room for 8192. The cap is never below the size needed.
        const std::size_t room = std::min(std::bit_ceil(held.span.size), largest(area));
        held.bytes.reset();  // the old room goes first: never both at once
        held.room = 0;
        held.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(room);
        held.room = room;
    }
    held.held = true;
    return {held.bytes.get(), held.span.size};
}

void ScreenAreas::read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location&) {
    // The patterns first: they are most of the reads.
    for (const Area area : {Area::Patterns, Area::Map, Area::Colors, Area::Header}) {
        const Held& held = areas_[index(area)];
        // One held area must contain the whole read; a read is never pieced together from two.
        if (!held.held || position < held.span.position ||
            std::int64_t{position} + static_cast<std::int64_t>(into.size()) > held.span.end()) {
            continue;
        }
        const auto offset = static_cast<std::size_t>(position - held.span.position);
        std::copy_n(held.bytes.get() + offset, into.size(), into.begin());
        return;
    }
    throw std::logic_error("ScreenAreas: a read outside the areas held");
}

}  // namespace s2draw
