#pragma once
// The sheet of a screen file's distinct tiles, the unit in which tile tools show a font or a set of
// glyphs: each distinct map word once, in ascending order, one 8 x 8 cell each, a given number of
// cells a row from the top left; the cells past the last word are of index 0. A glyph that the map
// shows in forty places is one cell here, so that it is drawn once. The way back (the cell of each
// word) is the same layout read the other way.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "format/ScreenFormat.h"

namespace s2draw {

class TileSheet {
public:
    static constexpr int DefaultColumns = 16;

    // The layout of map's distinct words, columns (at least 1) cells a row.
    TileSheet(std::span<const MapEntry, TileCount> map, int columns = DefaultColumns);

    const std::vector<MapEntry>& words() const { return words_; }  // ascending, each once
    int columns() const { return columns_; }
    int rows() const;
    int width() const { return columns_ * CellSize; }   // pixels
    int height() const { return rows() * CellSize; }

    // The cell (0-based, in reading order) that shows word; nothing when the map has no such word.
    std::optional<std::size_t> cellOf(MapEntry word) const;

    // The sheet's indices (width() x height(), row by row) of a screen picture (512 x 512 indices)
    // whose map this is: each cell holds the pixels of the first tile that shows its word.
    std::vector<std::uint8_t> draw(std::span<const MapEntry, TileCount> map,
                                   std::span<const std::uint8_t> pictureIndices) const;

    // The 64 indices of a cell of a sheet's indices (width() x height(), row by row).
    TilePattern cellPattern(std::span<const std::uint8_t> sheetIndices, std::size_t cell) const;

private:
    // A bit for each of the 65,536 words that the map holds, and the count of words held before
    // each 64 of them: a word's cell is its rank among the held ones, found at once.
    static constexpr std::size_t WordBlocks = 65536 / 64;
    std::array<std::uint64_t, WordBlocks> held_{};
    std::array<std::uint16_t, WordBlocks> heldBefore_{};
    std::vector<MapEntry> words_;
    int columns_;
};

}  // namespace s2draw
