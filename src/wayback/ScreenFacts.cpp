#include "wayback/ScreenFacts.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>

#include "format/MemorySource.h"
#include "wayback/PatternPacking.h"
#include "format/ScreenPicture.h"
#include "format/TileSharing.h"
#include "format/TileWalk.h"

namespace s2draw {

ScreenFacts screenFacts(std::span<const std::uint8_t> file) {
    MemorySource source(file);
    return screenFacts(source, file.size());
}

ScreenFacts screenFacts(ScreenSource& source, std::uint64_t fileSize) {
    ScreenFacts facts;
    facts.size = fileSize;
    ScreenFile screen(source);
    facts.screenFile = screen.checkSignature();
    if (!facts.screenFile) return facts;
    facts.places = screen.readPlaces();

    // A byte lies in the file when its offset is below the size.
    const auto size = static_cast<std::int64_t>(fileSize);
    std::bitset<65536> words;
    std::bitset<256> indices;
    std::array<MapEntry, TileCount> map;
    auto picture = std::make_unique<ScreenPicture>();  // 256 KB: kept off the stack
    int tileNumber = 0;
    facts.lowestWord = 0xFFFF;
    walkTiles(screen, [&](const Tile& tile) {
        map[static_cast<std::size_t>(tileNumber++)] = tile.word;
        placeTile(tile, *picture);
        words.set(tile.word);
        facts.lowestWord = std::min(facts.lowestWord, tile.word);
        facts.highestWord = std::max(facts.highestWord, tile.word);
        if (facts.places.patternOf(tile.word).end > size) ++facts.tilesPastEnd;
        for (const std::uint8_t index : tile.pattern) indices.set(index);
    });
    for (int index = 0; index < ColorCount; ++index) {
        if (facts.places.colorOffset(index) + 2 > size) ++facts.colorsPastEnd;
    }
    facts.distinctWords = static_cast<int>(words.count());
    facts.colorsUsed = static_cast<int>(indices.count());

    const TileSharing sharing(map, facts.places.patternBase);
    facts.sharedTiles = sharing.sharedTiles();
    facts.patternSpanFirst = sharing.patternSpanFirst();
    facts.patternSpanEnd = sharing.patternSpanEnd();
    const PackingBound bound = packingBound(picture->indices);
    facts.distinctTiles = bound.distinctTiles;
    facts.patternBytesLeast = bound.leastBytes;
    return facts;
}

}  // namespace s2draw
