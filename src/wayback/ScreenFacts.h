#pragma once
// What `s2draw info` tells about a file without converting it: the signature check, the size, the
// three places as the dialogue prints them, the map words, and how much of the picture lies past
// the end of the file (where bytes read as 0), and the tile facts that tell what an edit can change:
// how many tiles differ, which share pattern bytes, and the least pattern area the picture needs.
#include <cstdint>
#include <span>

#include "format/ScreenFile.h"
#include "format/ScreenReading.h"

namespace s2draw {

struct ScreenFacts {
    bool screenFile = false;  // the signature is there; the members below hold only then
    std::uint64_t size = 0;
    ScreenFile::Places places;
    MapEntry lowestWord = 0;
    MapEntry highestWord = 0;
    int distinctWords = 0;
    int tilesPastEnd = 0;   // tiles whose 64 pattern bytes do not all lie in the file
    int colorsPastEnd = 0;  // colour entries whose two bytes do not both lie in the file
    int colorsUsed = 0;     // distinct colour indices among the 512 x 512 pixels
    int distinctTiles = 0;  // distinct 64-pixel contents among the 4,096 tiles
    int sharedTiles = 0;    // tiles whose pattern bytes another tile reads too, or that lie on an area
    std::int64_t patternSpanFirst = 0;  // 0-based offset of the first pattern byte that the map reaches
    std::int64_t patternSpanEnd = 0;    // and one past the last
    std::size_t patternBytesLeast = 0;  // the least pattern area that the picture needs
};

// The facts of a file without the signature: its size alone.
ScreenFacts otherFileFacts(std::uint64_t size);
// The facts of a screen file read (format/ScreenReading).
ScreenFacts screenFacts(const ScreenReading& reading);
// The facts of a file's bytes held in memory, a screen file or not.
ScreenFacts screenFacts(std::span<const std::uint8_t> file);

}  // namespace s2draw
