/*
 * Lays out a map's distinct words as a sheet of cells and copies pixels between picture and sheet.
 * The constructor fixes the layout once in a bitmap with running counts, and the const methods
 * after it only read that layout. Both draw and cellPattern turn a cell number into a pixel offset
 * by the same column and row arithmetic, so they agree on where a cell lies.
 */
#include "codecs/TileSheet.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace s2draw {

namespace {

// The first pixel of cell (column, row) of a picture or sheet that is width pixels across.
std::size_t cellOrigin(std::size_t column, std::size_t row, std::size_t width) {
    return row * CellSize * width + column * CellSize;
}

}  // namespace

// Setting bits drops duplicates and sorts at once. A column count below 1 becomes 1, as the
// methods divide by it.
TileSheet::TileSheet(std::span<const MapEntry, TileCount> map, int columns) : columns_(std::max(columns, 1)) {
    for (const MapEntry word : map) held_[word / 64] |= std::uint64_t{1} << (word % 64);
    words_.reserve(TileCount);
    for (std::size_t block = 0; block < WordBlocks; ++block) {
        heldBefore_[block] = static_cast<std::uint16_t>(words_.size());
        // Each step clears the lowest set bit, so words come out ascending.
        for (std::uint64_t bits = held_[block]; bits != 0; bits &= bits - 1) {
            words_.push_back(static_cast<MapEntry>(block * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }
}

// Rounds up: 17 words in 16 columns give (17 + 15) / 16 = 2 rows.
int TileSheet::rows() const { return static_cast<int>((words_.size() + columns_ - 1) / columns_); }

std::optional<std::size_t> TileSheet::cellOf(MapEntry word) const {
    const std::uint64_t bits = held_[word / 64];
    const std::uint64_t bit = std::uint64_t{1} << (word % 64);
    if ((bits & bit) == 0) return std::nullopt;
    // With words 3, 65 and 70 held, 70 is bit 6 of block 1: one word before the block and one bit
    // below (65) give cell 2.
    return heldBefore_[word / 64] + static_cast<std::size_t>(std::popcount(bits & (bit - 1)));
}

std::vector<std::uint8_t> TileSheet::draw(std::span<const MapEntry, TileCount> map,
                                          std::span<const std::uint8_t> pictureIndices) const {
    const std::size_t sheetWidth = static_cast<std::size_t>(width());
    std::vector<std::uint8_t> sheet(sheetWidth * static_cast<std::size_t>(height()), 0);
    std::vector<bool> drawn(words_.size(), false);
    for (int tile = 0; tile < TileCount; ++tile) {
        // The map must hold no word that the constructor's map lacked, since the result is
        // dereferenced unchecked.
        const std::size_t cell = *cellOf(map[tile]);
        if (drawn[cell]) continue;
        drawn[cell] = true;
        const std::size_t from = cellOrigin(tile % MapTiles, tile / MapTiles, ImageSide);
        const std::size_t to = cellOrigin(cell % columns_, cell / columns_, sheetWidth);
        for (std::size_t y = 0; y < CellSize; ++y) {
            std::memcpy(&sheet[to + y * sheetWidth], &pictureIndices[from + y * ImageSide], CellSize);
        }
    }
    return sheet;
}

// The cell must be below rows() * columns(); one past the last word is blank in a sheet from draw.
TilePattern TileSheet::cellPattern(std::span<const std::uint8_t> sheetIndices, std::size_t cell) const {
    const std::size_t sheetWidth = static_cast<std::size_t>(width());
    const std::size_t from = cellOrigin(cell % columns_, cell / columns_, sheetWidth);
    TilePattern pattern;
    for (std::size_t y = 0; y < CellSize; ++y) {
        std::memcpy(&pattern[y * CellSize], &sheetIndices[from + y * sheetWidth], CellSize);
    }
    return pattern;
}

}  // namespace s2draw
