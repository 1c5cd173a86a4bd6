#include "format/ScreenReading.h"

#include "format/TileWalk.h"

namespace s2draw {

void readScreen(ScreenReading& reading) {
    ScreenFile screen(reading.areas);
    reading.places = screen.readPlaces();
    std::size_t tile = 0;
    walkTiles(screen, [&reading, &tile](const Tile& each) {
        reading.words[tile++] = each.word;
        placeTile(each, *reading.picture);
    });
    readColorTable(screen, *reading.picture);
}

bool readScreen(std::span<const std::uint8_t> file, ScreenReading& reading) {
    reading.size = file.size();
    if (!holdScreenAreas(file, reading.areas)) return false;
    readScreen(reading);
    return true;
}

}  // namespace s2draw
