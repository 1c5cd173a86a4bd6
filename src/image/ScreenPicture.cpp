/*
 * Builds a screen's picture in memory: each tile walked is copied into the index raster, then the
 * colours are read.
 */
#include "image/ScreenPicture.h"

#include <algorithm>

#include "image/TileWalk.h"

namespace s2draw {

void placeTile(const Tile& tile, ScreenPicture& picture) {
    // Rows are ImageSide apart here but CellSize apart in the pattern. Top 8, left 16 gives 8 *
    // 512 + 16 = 4112.
    std::uint8_t* topLeft = &picture.indices[static_cast<std::size_t>(tile.top) * ImageSide + tile.left];
    for (int row = 0; row < CellSize; ++row) {
        std::copy_n(&tile.pattern[static_cast<std::size_t>(row * CellSize)], CellSize, topLeft + row * ImageSide);
    }
}

void readPicture(ScreenFile& screen, ScreenPicture& picture) {
    walkTiles(screen, [&picture](const Tile& tile) { placeTile(tile, picture); });
    for (int index = 0; index < ColorCount; ++index) {
        picture.colors[static_cast<std::size_t>(index)] = screen.readColor(static_cast<std::uint8_t>(index));
    }
}

}  // namespace s2draw
