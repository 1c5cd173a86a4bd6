/*
 * Gathers the figures that describe a screen file. Raw bytes are first read into a ScreenReading,
 * and if that fails only the size is reported; otherwise the facts come from the reading, its tile
 * sharing and the packing bound of its picture.
 */
#include "wayback/ScreenFacts.h"

#include <bitset>

#include "format/TileSharing.h"
#include "wayback/PatternPacking.h"

namespace s2draw {

ScreenFacts otherFileFacts(std::uint64_t size) {
    ScreenFacts facts;
    facts.size = size;
    return facts;
}

ScreenFacts screenFacts(std::span<const std::uint8_t> file) {
    ScreenReading reading;
    if (!readScreen(file, reading)) return otherFileFacts(file.size());
    return screenFacts(reading);
}

ScreenFacts screenFacts(const ScreenReading& reading) {
    ScreenFacts facts = otherFileFacts(reading.size);
    facts.screenFile = true;
    facts.places = reading.places;
    // A byte lies in the file when its offset is below the size.
    const auto size = static_cast<std::int64_t>(reading.size);
    // One bit for each value of a 16-bit map word, so a word used by many tiles counts once.
    std::bitset<65536> words;
    for (const MapEntry word : reading.words) {
        words.set(word);
        // A pattern that ends exactly at the file's size still lies inside; one byte more counts
        // the tile.
        if (facts.places.patternOf(word).end > size) ++facts.tilesPastEnd;
    }
    for (int index = 0; index < ColorCount; ++index) {
        // Both bytes of the word must be there, so a colour cut in half counts as past the end.
        if (facts.places.colorOffset(index) + 2 > size) ++facts.colorsPastEnd;
    }
    facts.distinctWords = static_cast<int>(words.count());
    std::bitset<256> indices;
    for (const std::uint8_t index : reading.picture->indices) indices.set(index);
    facts.colorsUsed = static_cast<int>(indices.count());

    const TileSharing sharing(reading);
    facts.lowestWord = sharing.lowestWord();
    facts.highestWord = sharing.highestWord();
    facts.sharedTiles = sharing.sharedTiles();
    facts.patternSpanFirst = sharing.patternSpanFirst();
    facts.patternSpanEnd = sharing.patternSpanEnd();
    const PackingBound bound = packingBound(reading.picture->indices);
    facts.distinctTiles = bound.distinctTiles;
    facts.patternBytesLeast = bound.leastBytes;
    return facts;
}

}  // namespace s2draw
