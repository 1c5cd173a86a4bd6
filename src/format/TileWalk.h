#pragma once
// The walk over a screen file's picture, the one that the dialogue and every command share:
// the 64 x 64 tiles row by row from the top, each row from the left; for each tile its map word is
// read (the map cursor moves on by 2), then its pattern, and then the tile is handed on. Nothing is
// read ahead, so that a visitor that writes between two tiles (the dialogue, whose output may be
// its input) is seen by every later read.
#include <array>

#include "format/ScreenFile.h"

namespace s2draw {

struct Tile {
    int left = 0;  // the image pixel of the tile's top-left corner
    int top = 0;
    MapEntry word = 0;
    const TilePattern& pattern;
};

// Calls onTile(const Tile&) for every tile, and onRowEnd(int tileRow) after each row of 64 tiles.
// screen must have its places read; its map cursor ends past the last map word.
template <typename OnTile, typename OnRowEnd>
void walkTiles(ScreenFile& screen, OnTile&& onTile, OnRowEnd&& onRowEnd) {
    for (int tileRow = 0; tileRow < MapTiles; ++tileRow) {
        for (int tileColumn = 0; tileColumn < MapTiles; ++tileColumn) {
            const MapEntry word = screen.nextMapEntry();
            const TilePattern pattern = screen.readPattern(word);
            onTile(Tile{CellSize * tileColumn, CellSize * tileRow, word, pattern});
        }
        onRowEnd(tileRow);
    }
}

template <typename OnTile>
void walkTiles(ScreenFile& screen, OnTile&& onTile) {
    walkTiles(screen, onTile, [](int) {});
}

// The walk's map words alone, in its order, with no pattern read: tile row * 64 + column.
inline std::array<MapEntry, TileCount> readMapWords(ScreenFile& screen) {
    std::array<MapEntry, TileCount> words;
    for (MapEntry& word : words) word = screen.nextMapEntry();
    return words;
}

}  // namespace s2draw
