#include "image/ScreenPicture.h"

#include <algorithm>

namespace s2draw {

void readPicture(ScreenFile& screen, ScreenPicture& picture) {
    for (int tileY = 0; tileY < MapTiles; ++tileY) {
        for (int tileX = 0; tileX < MapTiles; ++tileX) {
            const TilePattern pattern = screen.readPattern(screen.nextMapEntry());
            std::uint8_t* topLeft = &picture.indices[std::size_t{CellSize} * (tileY * ImageSide + tileX)];
            for (int row = 0; row < CellSize; ++row) {
                std::copy_n(&pattern[static_cast<std::size_t>(row * CellSize)], CellSize, topLeft + row * ImageSide);
            }
        }
    }
    for (int index = 0; index < ColorCount; ++index) {
        picture.colors[static_cast<std::size_t>(index)] = screen.readColor(static_cast<std::uint8_t>(index));
    }
}

}  // namespace s2draw
