#pragma once
// The least pattern area for a picture, and the layout that reaches it. A map word counts in 32-byte
// units, so a tile's pattern is two units in a row: its top half (rows 0-3) and its bottom half
// (rows 4-7). Identical tiles share one pattern, and a tile whose top half equals another's bottom
// half can start in that half. Seen as a graph whose nodes are the distinct halves and whose edges
// are the distinct tiles (top half to bottom half), a run of units is a trail, and a trail of k
// tiles takes k + 1 units. The fewest trails that cover every edge of a connected part is
// max(1, the sum over its nodes of max(0, out-degree - in-degree)); Hierholzer's algorithm finds
// them, with one extra node joined to every unbalanced one so that each part has a closed walk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/ScreenPicture.h"
#include "format/TileSharing.h"

namespace s2draw {

// Distinct 64-pixel tile contents of a 512 x 512 picture of indices (row-major).
int distinctTiles(PictureIndices indices);

// The least pattern area (bytes) that the format allows for this picture: identical tiles share one
// pattern, a tile whose top half (rows 0-3) equals another's bottom half starts 32 bytes into it;
// 32 * (distinct tiles + sum over connected parts of max(1, sum max(0, out - in))).
std::size_t leastPatternBytes(PictureIndices indices);

// Both of the above from one look at the picture's tiles.
struct PackingBound {
    int distinctTiles = 0;
    std::size_t leastBytes = 0;
};
PackingBound packingBound(PictureIndices indices);

// The packing itself: the pattern bytes (counted from the pattern base) and each tile's map word.
struct PatternLayout {
    std::vector<std::uint8_t> bytes;
    std::array<MapEntry, TileCount> words{};
    std::size_t plainBytes = 0;  // what one 64-byte pattern per distinct tile would take
};

PatternLayout packPatterns(PictureIndices indices);

}  // namespace s2draw
