#pragma once
// Which tiles of a map read pattern bytes that something else holds too. A map word W gives the 64
// bytes [base + 32 W, base + 32 W + 64), so two tiles share bytes exactly when their words differ
// by at most 1: the same word reads the same pattern, a neighbouring word the half that overlaps.
// A tile whose pattern bytes lie on the header, the map or the colour table shares them with that
// area. Either way an edit of the tile can change more than its own pixels: info and view show
// these facts with this one meaning, and import refuses (or reallocates) an edit that would change
// bytes under another tile or an area.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "format/ScreenPlaces.h"
#include "format/ScreenReading.h"

namespace s2draw {


class TileSharing {
public:
    TileSharing(std::span<const MapEntry, TileCount> words, const ScreenPlaces& places);
    explicit TileSharing(const ScreenReading& reading) : TileSharing(reading.words, reading.places) {}

    // How many other tiles read any of this tile's 64 pattern bytes.
    int sharedWith(int tile) const;
    // Those tiles, ascending.
    std::vector<int> partners(int tile) const;
    // The areas that the tile's pattern bytes lie on, of header, map and colour table, in that order.
    std::vector<ScreenArea> overlaps(int tile) const;
    // Another tile reads some of its pattern bytes, or they lie on an area.
    bool shared(int tile) const { return sharedWith(tile) > 0 || onArea_[static_cast<std::size_t>(tile)] != 0; }
    // The tiles that are shared.
    int sharedTiles() const { return sharedTiles_; }

    // 0-based offset of the first pattern byte that the map reaches, and one past the last.
    std::int64_t patternSpanFirst() const { return places_.patternOffset(lowestWord_); }
    std::int64_t patternSpanEnd() const { return patternSpan(places_, lowestWord_, highestWord_).end; }
    // 0-based offset of the tile's first pattern byte.
    std::int64_t patternOffset(int tile) const { return places_.patternOffset(word(tile)); }

    MapEntry word(int tile) const { return words_[static_cast<std::size_t>(tile)]; }
    MapEntry lowestWord() const { return lowestWord_; }
    MapEntry highestWord() const { return highestWord_; }

    // The tiles whose map word is this one, ascending (none for a word past 0 ... 65535).
    std::span<const std::uint16_t> tilesWithWord(std::int64_t word) const;

private:
    std::array<MapEntry, TileCount> words_{};
    ScreenPlaces places_{};
    std::array<std::uint8_t, TileCount> onArea_{};  // per tile, a bit for each of FixedAreas that it lies on
    std::vector<std::uint32_t> byWord_;  // (word << 12) | tile, ascending: tiles grouped by word
    std::vector<std::uint16_t> tileByWord_;  // the tiles of byWord_, in its order
    // Per tile, the range of byWord_ that holds the words one below its own up to one above: in
    // that order those words lie together, the tile itself among them.
    std::array<std::pair<std::uint16_t, std::uint16_t>, TileCount> readers_{};
    MapEntry lowestWord_ = 0;
    MapEntry highestWord_ = 0;
    int sharedTiles_ = 0;
};

}  // namespace s2draw
