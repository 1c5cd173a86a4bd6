#include "codecs/TileSheet.h"

#include <algorithm>
#include <cstring>

namespace s2draw {

namespace {

// The first pixel of cell (column, row) of a picture or sheet that is width pixels across.
std::size_t cellOrigin(std::size_t column, std::size_t row, std::size_t width) {
    return row * CellSize * width + column * CellSize;
}

}  // namespace

TileSheet::TileSheet(std::span<const MapEntry, TileCount> map, int columns)
    : words_(map.begin(), map.end()), columns_(std::max(columns, 1)) {
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

int TileSheet::rows() const { return static_cast<int>((words_.size() + columns_ - 1) / columns_); }

std::optional<std::size_t> TileSheet::cellOf(MapEntry word) const {
    const auto found = std::lower_bound(words_.begin(), words_.end(), word);
    if (found == words_.end() || *found != word) return std::nullopt;
    return static_cast<std::size_t>(found - words_.begin());
}

std::vector<std::uint8_t> TileSheet::draw(std::span<const MapEntry, TileCount> map,
                                          std::span<const std::uint8_t> pictureIndices) const {
    const std::size_t sheetWidth = static_cast<std::size_t>(width());
    std::vector<std::uint8_t> sheet(sheetWidth * static_cast<std::size_t>(height()), 0);
    std::vector<bool> drawn(words_.size(), false);
    for (int tile = 0; tile < TileCount; ++tile) {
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
