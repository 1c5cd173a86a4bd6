#include "wayback/MapEdit.h"

#include <algorithm>

namespace s2draw {

MapChange mapChange(std::span<const MapEntry, TileCount> map, std::span<const TileWord> wanted, std::int64_t mapOffset) {
    MapChange change;
    std::copy(map.begin(), map.end(), change.words.begin());
    for (const TileWord& tileWord : wanted) change.words[static_cast<std::size_t>(tileWord.tile)] = tileWord.word;
    for (int tile = 0; tile < TileCount; ++tile) {
        const MapEntry word = change.words[static_cast<std::size_t>(tile)];
        if (word == map[static_cast<std::size_t>(tile)]) continue;
        ++change.wordsChanged;
        const std::int64_t offset = mapOffset + 2 * std::int64_t{tile};
        if (change.writes.empty() || change.writes.back().offset + std::ssize(change.writes.back().bytes) != offset) {
            change.writes.push_back({offset, {}});
        }
        change.writes.back().bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        change.writes.back().bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return change;
}

}  // namespace s2draw
