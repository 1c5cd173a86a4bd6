#pragma once
// A screen file's whole picture at once: the 512 x 512 colour indices and the 256 colour words, for
// the commands, whose input does not change while it is read. The walk is format/TileWalk's, the
// one that the dialogue walks: the same map words, patterns and colours.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "format/ScreenFile.h"

namespace s2draw {

struct ScreenPicture {
    static constexpr std::size_t PixelCount = std::size_t{ImageSide} * ImageSide;

    std::array<std::uint8_t, PixelCount> indices{};  // row by row from the top, each row from the left
    std::array<ColorWord, ColorCount> colors{};

    std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y) * ImageSide + x]; }
};

// Walks the 4,096 tiles from the file's places, then reads the colour table once: the commands'
// input does not change while it is read, so once is the same as at every pixel. screen must have
// its places read; its map cursor ends past the last map word.
void readPicture(ScreenFile& screen, ScreenPicture& picture);
// The 256 colour words alone, each read once.
void readColorTable(ScreenFile& screen, ScreenPicture& picture);

// The picture of a screen file held in memory, read as every command reads it; null when the
// file lacks the signature.
std::unique_ptr<ScreenPicture> readPicture(std::span<const std::uint8_t> file);

// One tile of a walk (format/TileWalk) put into its place in the picture's indices.
struct Tile;
void placeTile(const Tile& tile, ScreenPicture& picture);

using PictureIndices = std::span<const std::uint8_t, ScreenPicture::PixelCount>;

// The 64 indices of tile (row * 64 + column) of a picture, as its pattern holds them: the way back
// of placeTile.
TilePattern tilePatternOf(PictureIndices indices, int tile);

}  // namespace s2draw
