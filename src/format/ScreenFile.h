#pragma once
// The reader of a screen file: the signature, the three places that the header gives, the map
// words, the cell patterns and the colour table. The dialogue and every command read through it,
// so their pixels cannot differ.
//
// Every byte is read from the source at its 1-based position when it is needed (the bytes of a map
// word, a pattern or a colour word with one read); bytes past the end read as 0. Nothing is kept
// between calls except the places, so when the dialogue's output is the same file as its input,
// later reads see the pixels written meanwhile.
//
// Folder format/: the screen file's format and its reading, which every way in shares. It uses
// nothing of the other folders, and makes no system calls.
#include <array>
#include <cstdint>
#include <functional>
#include <source_location>

#include "format/ScreenFormat.h"
#include "format/ScreenPlaces.h"
#include "format/ScreenSource.h"

namespace s2draw {

class ScreenFile {
public:
    static constexpr std::string_view Signature = ScreenSignature;

    // The places in the order in which readPlaces derives them.
    enum class Place { PatternBase, MapStart, ColorBase };
    using Places = ScreenPlaces;

    // Told each place as soon as it is derived, before the next header byte is read, so that the
    // report of a failing read follows the places already printed.
    using PlaceReport = std::function<void(Place place, std::int32_t value)>;

    explicit ScreenFile(ScreenSource& source) : source_(source) {}

    bool checkSignature(std::source_location where = std::source_location::current());

    // Reads the header bytes at positions 50, 51 (pattern field), 34, 35 (map field) and 66, 67, 68
    // (colour field), in that order.
    Places readPlaces(const PlaceReport& report = {},
                      std::source_location where = std::source_location::current());

    // The map word at the map cursor, which starts at the map's start and moves on by 2.
    MapEntry nextMapEntry(std::source_location where = std::source_location::current());
    TilePattern readPattern(MapEntry word,
                            std::source_location where = std::source_location::current());
    // Read from the source at every call: the table is never kept.
    ColorWord readColor(std::uint8_t index,
                        std::source_location where = std::source_location::current()) {
        std::array<std::uint8_t, 2> word;
        source_.read(places_.colorBase + 2 * static_cast<std::int32_t>(index), word, where);
        return wordAt(word.data());
    }

    const Places& places() const { return places_; }
    // 1-based position of the next map word.
    std::int32_t mapCursor() const { return mapCursor_; }

private:
    std::uint8_t readByte(std::int32_t position, const std::source_location& where) {
        std::uint8_t byte = 0;
        source_.read(position, {&byte, 1}, where);
        return byte;
    }

    ScreenSource& source_;
    Places places_{};
    std::int32_t mapCursor_ = 0;
};

}  // namespace s2draw
