#pragma once
// s2draw tiles: the sheet of a screen file's distinct tiles (codecs/TileSheet) as an indexed PNG
// with convert's palette, to be drawn on and put back with `import --tiles`.
#include <cstdint>
#include <span>
#include <vector>

#include "format/ScreenPicture.h"

namespace s2draw {

int runTilesCommand(int argc, char** argv);

// The sheet's PNG of a screen file's picture and map words, columns cells a row: what the command
// writes, for the studio to serve the same bytes.
std::vector<std::uint8_t> tileSheetPng(const ScreenPicture& picture, std::span<const MapEntry, TileCount> words,
                                       int columns);

}  // namespace s2draw
