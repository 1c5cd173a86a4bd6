/*
 * Collects what can be told about a screen file from its bytes. Without the signature, only the
 * size and that answer are filled in. Otherwise one pass over the map gathers the words and the
 * indices their patterns use, and a second pass checks the colours against the file's end.
 */
#include "image/ScreenFacts.h"

#include <algorithm>
#include <bitset>

#include "image/MemorySource.h"

namespace s2draw {

ScreenFacts screenFacts(std::span<const std::uint8_t> file) {
    ScreenFacts facts;
    facts.size = file.size();
    MemorySource source(file);
    ScreenFile screen(source);
    facts.screenFile = screen.checkSignature();
    if (!facts.screenFile) return facts;
    facts.places = screen.readPlaces();

    // 1-based positions, as the reads count them: a byte lies in the file when its position is at
    // most the size.
    const auto size = static_cast<std::int64_t>(file.size());
    std::bitset<65536> words;
    std::bitset<256> indices;
    facts.lowestWord = 0xFFFF;
    for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
        const MapEntry word = screen.nextMapEntry();
        words.set(word);
        facts.lowestWord = std::min(facts.lowestWord, word);
        facts.highestWord = std::max(facts.highestWord, word);
        // Position of the pattern's last byte. A pattern that ends exactly at the file's size is
        // inside; one cut short counts as past the end.
        const std::int64_t lastByte = std::int64_t{facts.places.patternBase} + PatternUnit * std::int64_t{word} + PatternBytes;
        if (lastByte > size) ++facts.tilesPastEnd;
        for (const std::uint8_t index : screen.readPattern(word)) indices.set(index);
    }
    for (int index = 0; index < ColorCount; ++index) {
        // The entry's second byte decides: with colorBase 100, colour 3 takes positions 106 and
        // 107, so a file of 106 bytes lacks it.
        if (std::int64_t{facts.places.colorBase} + 2 * index + 1 > size) ++facts.colorsPastEnd;
    }
    facts.distinctWords = static_cast<int>(words.count());
    facts.colorsUsed = static_cast<int>(indices.count());
    return facts;
}

}  // namespace s2draw
