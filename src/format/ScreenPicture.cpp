/*
 * Builds a picture of colour indices and colour words from a screen file, and cuts single tiles
 * back out of it. The walk hands each tile to placeTile, and the colour table follows. The
 * overload that takes a ScreenFile leaves signature and places to its caller; the one that takes
 * bytes does both first.
 */
#include "format/ScreenPicture.h"

#include <algorithm>

#include "format/MemorySource.h"
#include "format/TileWalk.h"

namespace s2draw {

void placeTile(const Tile& tile, ScreenPicture& picture) {
    // top and left count pixels: a tile at top 8, left 16 starts at index 8 * 512 + 16 = 4112.
    std::uint8_t* topLeft = &picture.indices[static_cast<std::size_t>(tile.top) * ImageSide + tile.left];
    for (int row = 0; row < CellSize; ++row) {
        std::copy_n(&tile.pattern[static_cast<std::size_t>(row * CellSize)], CellSize, topLeft + row * ImageSide);
    }
}

void readColorTable(ScreenFile& screen, ScreenPicture& picture) {
    // An int, since a std::uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int index = 0; index < ColorCount; ++index) {
        picture.colors[static_cast<std::size_t>(index)] = screen.readColor(static_cast<std::uint8_t>(index));
    }
}

void readPicture(ScreenFile& screen, ScreenPicture& picture) {
    walkTiles(screen, [&picture](const Tile& tile) { placeTile(tile, picture); });
    readColorTable(screen, picture);
}

std::unique_ptr<ScreenPicture> readPicture(std::span<const std::uint8_t> file) {
    MemorySource source(file);
    ScreenFile screen(source);
    if (!screen.checkSignature()) return nullptr;
    screen.readPlaces();
    auto picture = std::make_unique<ScreenPicture>();
    readPicture(screen, *picture);
    return picture;
}

TilePattern tilePatternOf(PictureIndices indices, int tile) {
    const int column = tile % MapTiles;
    const int row = tile / MapTiles;
    TilePattern pattern;
    // Tile 66 is column 2 of row 1, so it starts at 8 * (512 + 2) = 4112. tile must lie in 0 ...
    // 4095.
    const std::uint8_t* topLeft = &indices[std::size_t{CellSize} * (static_cast<std::size_t>(row) * ImageSide + column)];
    for (int line = 0; line < CellSize; ++line) {
        std::copy_n(topLeft + line * ImageSide, CellSize, &pattern[static_cast<std::size_t>(line * CellSize)]);
    }
    return pattern;
}

}  // namespace s2draw
