/*
 * Tells which tiles share with which: two tiles do when their map words are equal or one apart.
 * The constructor sorts all tiles by word once, and the queries then find neighbours by binary
 * search in that list.
 */
#include "image/TileSharing.h"

#include <algorithm>

namespace s2draw {

namespace {
constexpr int TileBits = 12;  // a tile number fits 12 bits, so (word << 12) | tile sorts by word, then tile
}

TileSharing::TileSharing(std::span<const MapEntry, TileCount> words, std::int32_t patternBase)
    : patternBase_(patternBase) {
    std::copy(words.begin(), words.end(), words_.begin());
    byWord_.reserve(TileCount);
    for (int tile = 0; tile < TileCount; ++tile) {
        // Tile 5 with word 3 becomes 3 * 4096 + 5 = 12293.
        byWord_.push_back((std::uint32_t{words_[static_cast<std::size_t>(tile)]} << TileBits) |
                          static_cast<std::uint32_t>(tile));
    }
    std::sort(byWord_.begin(), byWord_.end());
    lowestWord_ = static_cast<MapEntry>(byWord_.front() >> TileBits);
    highestWord_ = static_cast<MapEntry>(byWord_.back() >> TileBits);
    // Must follow the sort, since sharedWith searches byWord_.
    for (int tile = 0; tile < TileCount; ++tile) {
        if (sharedWith(tile) > 0) ++sharedTiles_;
    }
}

// Gives a half-open range of places in byWord_, not tile numbers. Words outside 0 to 0xFFFF give
// an empty range, so callers may ask for the neighbours of the first and last word unchecked.
std::pair<std::size_t, std::size_t> TileSharing::tilesOf(std::int64_t word) const {
    if (word < 0 || word > 0xFFFF) return {0, 0};
    const auto first = static_cast<std::uint32_t>(word) << TileBits;
    const auto begin = std::lower_bound(byWord_.begin(), byWord_.end(), first);
    const auto end = std::lower_bound(begin, byWord_.end(), first + (1u << TileBits));
    return {static_cast<std::size_t>(begin - byWord_.begin()), static_cast<std::size_t>(end - byWord_.begin())};
}

int TileSharing::sharedWith(int tile) const {
    const std::int64_t own = word(tile);
    std::size_t readers = 0;
    for (std::int64_t near = own - 1; near <= own + 1; ++near) {
        const auto [begin, end] = tilesOf(near);
        readers += end - begin;
    }
    // For words 7, 8 and 8, the tile with word 7 finds three readers and returns 2.
    return static_cast<int>(readers) - 1;  // the tile itself is among the readers of its word
}

std::vector<int> TileSharing::partners(int tile) const {
    const std::int64_t own = word(tile);
    std::vector<int> tiles;
    for (std::int64_t near = own - 1; near <= own + 1; ++near) {
        const auto [begin, end] = tilesOf(near);
        for (std::size_t at = begin; at < end; ++at) {
            const int other = static_cast<int>(byWord_[at] & ((1u << TileBits) - 1));
            if (other != tile) tiles.push_back(other);
        }
    }
    // The tiles were gathered word by word; this puts them in order of tile number.
    std::sort(tiles.begin(), tiles.end());
    return tiles;
}

}  // namespace s2draw
