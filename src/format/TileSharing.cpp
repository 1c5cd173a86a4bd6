#include "format/TileSharing.h"

#include <algorithm>
#include <array>

namespace s2draw {

namespace {
constexpr int TileBits = 12;  // a tile number fits 12 bits, so (word << 12) | tile sorts by word, then tile

// Entries made in tile order, sorted as std::sort would sort them: by word in two stable passes of
// 8 bits each, so that tiles of one word keep their order. A comparison sort of 4,096 such keys
// takes several times as long, most of its branches mispredicted.
void sortByWord(std::vector<std::uint32_t>& entries) {
    std::vector<std::uint32_t> sorted(entries.size());
    for (int shift = TileBits; shift < TileBits + 16; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const std::uint32_t entry : entries) ++starts[((entry >> shift) & 0xFFu) + 1];
        for (std::size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
        for (const std::uint32_t entry : entries) sorted[starts[(entry >> shift) & 0xFFu]++] = entry;
        entries.swap(sorted);
    }
}
}  // namespace

TileSharing::TileSharing(std::span<const MapEntry, TileCount> words, const ScreenPlaces& places) : places_(places) {
    std::copy(words.begin(), words.end(), words_.begin());
    byWord_.reserve(TileCount);
    for (int tile = 0; tile < TileCount; ++tile) {
        byWord_.push_back((std::uint32_t{words_[static_cast<std::size_t>(tile)]} << TileBits) |
                          static_cast<std::uint32_t>(tile));
    }
    sortByWord(byWord_);
    for (const std::uint32_t entry : byWord_) tileByWord_.push_back(static_cast<std::uint16_t>(entry & ((1u << TileBits) - 1)));
    lowestWord_ = static_cast<MapEntry>(byWord_.front() >> TileBits);
    highestWord_ = static_cast<MapEntry>(byWord_.back() >> TileBits);
    // One sweep: first is the first entry whose word is at least this one's less 1, end the first
    // whose word passes this one's plus 1; both only move on as the words grow.
    auto wordAt = [this](std::size_t at) { return static_cast<std::int64_t>(byWord_[at] >> TileBits); };
    std::size_t first = 0, end = 0;
    for (std::size_t at = 0; at < byWord_.size(); ++at) {
        const std::int64_t word = wordAt(at);
        while (wordAt(first) < word - 1) ++first;
        while (end < byWord_.size() && wordAt(end) <= word + 1) ++end;
        const int tile = static_cast<int>(byWord_[at] & ((1u << TileBits) - 1));
        readers_[static_cast<std::size_t>(tile)] = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end - 1)};
    }
    for (std::size_t tile = 0; tile < TileCount; ++tile) {
        const ByteSpan pattern = places_.patternOf(words_[tile]);
        for (std::size_t area = 0; area < FixedAreas.size(); ++area) {
            if (pattern.overlaps(spanOf(FixedAreas[area], places_))) onArea_[tile] |= static_cast<std::uint8_t>(1u << area);
        }
        if (shared(static_cast<int>(tile))) ++sharedTiles_;
    }
}

std::vector<ScreenArea> TileSharing::overlaps(int tile) const {
    std::vector<ScreenArea> areas;
    for (std::size_t area = 0; area < FixedAreas.size(); ++area) {
        if ((onArea_[static_cast<std::size_t>(tile)] >> area) & 1u) areas.push_back(FixedAreas[area]);
    }
    return areas;
}

std::span<const std::uint16_t> TileSharing::tilesWithWord(std::int64_t word) const {
    if (word < 0 || word > 0xFFFF) return {};
    const auto first = static_cast<std::uint32_t>(word) << TileBits;
    const auto begin = std::lower_bound(byWord_.begin(), byWord_.end(), first);
    const auto end = std::lower_bound(begin, byWord_.end(), first + (1u << TileBits));
    return std::span(tileByWord_).subspan(static_cast<std::size_t>(begin - byWord_.begin()),
                                          static_cast<std::size_t>(end - begin));
}

int TileSharing::sharedWith(int tile) const {
    const auto [first, last] = readers_[static_cast<std::size_t>(tile)];
    return last - first;  // the range holds the tile itself
}

std::vector<int> TileSharing::partners(int tile) const {
    const auto [first, last] = readers_[static_cast<std::size_t>(tile)];
    std::vector<int> tiles;
    tiles.reserve(static_cast<std::size_t>(last - first));
    for (std::size_t at = first; at <= last; ++at) {
        const int other = static_cast<int>(byWord_[at] & ((1u << TileBits) - 1));
        if (other != tile) tiles.push_back(other);
    }
    std::sort(tiles.begin(), tiles.end());
    return tiles;
}

}  // namespace s2draw
