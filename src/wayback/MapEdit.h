#pragma once
// Map words put into a screen file's map: a map table gives all 4,096, a line of text the few that
// it writes. Only the words that change are written.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codecs/MapCsv.h"
#include "format/ScreenFormat.h"
#include "wayback/ImportPlan.h"

namespace s2draw {

// A map word for one tile (row * 64 + column).
struct TileWord {
    int tile = 0;
    MapEntry word = 0;
    bool operator==(const TileWord&) const = default;
};

struct MapChange {
    MapWords words{};     // the map afterwards
    int wordsChanged = 0;
    std::vector<ByteWrite> writes;  // one for each run of words that change
};

// wanted put into map, whose tile 0's word lies at the 0-based offset mapOffset; a later word for
// a tile stands over an earlier one. Every tile must lie in 0 ... 4095.
MapChange mapChange(std::span<const MapEntry, TileCount> map, std::span<const TileWord> wanted, std::int64_t mapOffset);

}  // namespace s2draw
