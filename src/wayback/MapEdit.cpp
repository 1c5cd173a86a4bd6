/*
 * Lays the wanted words over a copy of the map and only then compares it with the old one, so a
 * tile wanted twice gives at most one write, and none when its last word equals the old.
 */
#include "wayback/MapEdit.h"

#include <algorithm>

#include "wayback/WordWrites.h"

namespace s2draw {

MapChange mapChange(std::span<const MapEntry, TileCount> map, std::span<const TileWord> wanted, std::int64_t mapOffset) {
    MapChange change;
    std::copy(map.begin(), map.end(), change.words.begin());
    for (const TileWord& tileWord : wanted) change.words[static_cast<std::size_t>(tileWord.tile)] = tileWord.word;
    for (int tile = 0; tile < TileCount; ++tile) {
        const MapEntry word = change.words[static_cast<std::size_t>(tile)];
        if (word == map[static_cast<std::size_t>(tile)]) continue;
        ++change.wordsChanged;
        appendWordWrite(change.writes, mapOffset + 2 * std::int64_t{tile}, word);
    }
    return change;
}

}  // namespace s2draw
