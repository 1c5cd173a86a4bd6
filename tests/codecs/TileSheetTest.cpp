// The sheet of distinct tiles: the words ascending, each in its cell, the cells past the last of
// index 0; each cell holds its word's pixels from the picture; and a cell read back is the tile.
#include "codecs/TileSheet.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "format/ScreenPicture.h"
#include "format/TileWalk.h"

namespace s2draw::test {
namespace {

std::array<MapEntry, TileCount> mapOfWords(std::initializer_list<MapEntry> words) {
    std::array<MapEntry, TileCount> map{};
    std::size_t i = 0;
    for (auto& word : map) word = *(words.begin() + (i++ * 7 % words.size()));
    return map;
}

// A picture in which each tile's pixels come from its word alone, as a screen file's do.
std::vector<std::uint8_t> pictureOf(const std::array<MapEntry, TileCount>& map) {
    auto picture = std::make_unique<ScreenPicture>();
    for (int tile = 0; tile < TileCount; ++tile) {
        TilePattern pattern;
        for (int i = 0; i < 64; ++i) pattern[i] = static_cast<std::uint8_t>(map[tile] * 3 + i + 1);
        placeTile(Tile{.left = tile % MapTiles * CellSize, .top = tile / MapTiles * CellSize, .pattern = pattern}, *picture);
    }
    return {picture->indices.begin(), picture->indices.end()};
}

TEST(TileSheet, DistinctWordsAscendInCellsOfTheirPixels) {
    const auto map = mapOfWords({900, 5, 65535, 5, 17, 2});
    const TileSheet sheet(map, 3);
    EXPECT_EQ(sheet.words(), (std::vector<MapEntry>{2, 5, 17, 900, 65535}));
    EXPECT_EQ(sheet.width(), 24);
    EXPECT_EQ(sheet.height(), 16);
    EXPECT_EQ(sheet.cellOf(900), 3u);
    EXPECT_FALSE(sheet.cellOf(6));

    const std::vector<std::uint8_t> pixels = sheet.draw(map, pictureOf(map));
    ASSERT_EQ(pixels.size(), 24u * 16u);
    for (std::size_t cell = 0; cell < sheet.words().size(); ++cell) {
        const TilePattern pattern = sheet.cellPattern(pixels, cell);
        for (int i = 0; i < 64; ++i) ASSERT_EQ(pattern[i], std::uint8_t(sheet.words()[cell] * 3 + i + 1)) << cell;
    }
    EXPECT_EQ(sheet.cellPattern(pixels, 5), TilePattern{});  // past the last word
    EXPECT_EQ(pixels[8 * 24 + 16], 0);
}

TEST(TileSheet, AMapOfOneWordIsOneRow) {
    const std::array<MapEntry, TileCount> map{};
    const TileSheet sheet(map);
    EXPECT_EQ(sheet.words().size(), 1u);
    EXPECT_EQ(sheet.width(), 128);
    EXPECT_EQ(sheet.height(), 8);
    const TileSheet every(mapOfWords({0}), 4096);
    EXPECT_EQ(every.rows(), 1);
}

}  // namespace
}  // namespace s2draw::test
