/*
 * Fills a ScreenReading in steps: bytes become a source, the source's areas are held, and one walk
 * over them gives the rest.
 */
#include "format/ScreenReading.h"

#include "format/MemorySource.h"
#include "format/TileWalk.h"

namespace s2draw {

void readScreen(ScreenReading& reading) {
    ScreenFile screen(reading.areas);
    reading.places = screen.readPlaces();
    std::size_t tile = 0;
    walkTiles(screen, [&reading, &tile](const Tile& each) {
        // The running count equals row * 64 + column only while the walk goes row by row.
        reading.words[tile++] = each.word;
        placeTile(each, *reading.picture);
    });
    readColorTable(screen, *reading.picture);
}

bool readScreen(ScreenSource& source, std::uint64_t size, ScreenReading& reading) {
    reading.size = size;
    // On false, size is already the new file's, while places, words and picture are unchanged.
    if (!holdScreenAreas(source, reading.areas)) return false;
    readScreen(reading);
    return true;
}

bool readScreen(std::span<const std::uint8_t> file, ScreenReading& reading) {
    MemorySource source(file);
    return readScreen(source, file.size(), reading);
}

}  // namespace s2draw
