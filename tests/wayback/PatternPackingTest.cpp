// The least pattern area of a picture and the packing that reaches it: hand-counted graphs of
// halves, then pictures drawn at random from a small stock of halves, where halves repeat across
// tiles in every way, each checked against the bound and read back through the map words.
#include "wayback/PatternPacking.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "format/ScreenPicture.h"
#include "format/TileWalk.h"

namespace s2draw::test {
namespace {

using Half = std::array<std::uint8_t, 32>;

// A half whose bytes all differ from any other half of the stock.
Half stockHalf(int number) {
    Half half;
    for (std::size_t at = 0; at < half.size(); ++at) half[at] = static_cast<std::uint8_t>(number * 37 + at);
    return half;
}

// A picture whose tile t has the halves tops[t % n] and bottoms[t % n] of the stock.
std::unique_ptr<ScreenPicture> pictureOfHalves(const std::vector<std::pair<int, int>>& tiles) {
    auto picture = std::make_unique<ScreenPicture>();
    for (int tile = 0; tile < TileCount; ++tile) {
        const auto [top, bottom] = tiles[static_cast<std::size_t>(tile) % tiles.size()];
        TilePattern pattern;
        const Half a = stockHalf(top), b = stockHalf(bottom);
        std::copy(a.begin(), a.end(), pattern.begin());
        std::copy(b.begin(), b.end(), pattern.begin() + 32);
        placeTile(Tile{.left = tile % MapTiles * CellSize, .top = tile / MapTiles * CellSize, .pattern = pattern}, *picture);
    }
    return picture;
}

// Every tile's pattern, read from the layout at its map word as the reader would.
void expectLayoutHoldsPicture(const PatternLayout& layout, const ScreenPicture& picture) {
    for (int tile = 0; tile < TileCount; ++tile) {
        const std::size_t start = std::size_t{32} * layout.words[static_cast<std::size_t>(tile)];
        ASSERT_LE(start + 64, layout.bytes.size()) << "tile " << tile;
        const TilePattern expected = tilePatternOf(picture.indices, tile);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), layout.bytes.begin() + static_cast<std::ptrdiff_t>(start)))
            << "tile " << tile;
    }
}

struct PackingCase {
    const char* name;
    std::vector<std::pair<int, int>> tiles;  // (top half, bottom half) of the stock
    int distinct;
    std::size_t units;  // 32-byte units of the least area
};

TEST(PatternPacking, HandCountedGraphsOfHalves) {
    const std::vector<PackingCase> cases = {
        {"one tile everywhere, both halves alike", {{0, 0}}, 1, 2},
        {"one tile everywhere, two halves", {{0, 1}}, 1, 2},
        {"a chain: each bottom is the next top", {{0, 1}, {1, 2}, {2, 3}}, 3, 4},
        {"a cycle closes on itself", {{0, 1}, {1, 0}}, 2, 3},
        {"two parts that share no half", {{0, 1}, {2, 3}}, 2, 4},
        {"a star from one top needs a trail per tile", {{0, 1}, {0, 2}, {0, 3}}, 3, 6},
        {"two chains into one half", {{0, 2}, {1, 2}, {2, 3}}, 3, 5},
        {"a balanced part beside a chain", {{0, 1}, {1, 0}, {5, 6}, {6, 7}}, 4, 6},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = pictureOfHalves(c.tiles);
        EXPECT_EQ(distinctTiles(picture->indices), c.distinct);
        EXPECT_EQ(leastPatternBytes(picture->indices), 32 * c.units);
        const PatternLayout layout = packPatterns(picture->indices);
        EXPECT_EQ(layout.bytes.size(), 32 * c.units);
        EXPECT_EQ(layout.plainBytes, std::size_t{64} * static_cast<std::size_t>(c.distinct));
        expectLayoutHoldsPicture(layout, *picture);
    }
}

TEST(PatternPacking, RandomPicturesFromASmallStockOfHalvesReachTheBound) {
    std::mt19937 random(2024);
    for (const int stock : {2, 3, 5, 12, 40, 200}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "stock " << stock << ", round " << round);
            std::uniform_int_distribution<int> pick(0, stock - 1);
            std::vector<std::pair<int, int>> tiles(static_cast<std::size_t>(TileCount));
            for (auto& tile : tiles) tile = {pick(random), pick(random)};
            const auto picture = pictureOfHalves(tiles);
            const PatternLayout layout = packPatterns(picture->indices);
            EXPECT_EQ(layout.bytes.size(), leastPatternBytes(picture->indices));
            EXPECT_LE(layout.bytes.size(), layout.plainBytes);
            expectLayoutHoldsPicture(layout, *picture);
        }
    }
}

TEST(PatternPacking, EveryTileDistinctAndNoHalfShared) {
    auto picture = std::make_unique<ScreenPicture>();
    for (std::size_t at = 0; at < picture->indices.size(); ++at) {
        // Each pixel's row-in-tile and tile number make every half of every tile unique.
        const std::size_t x = at % 512, y = at / 512;
        picture->indices[at] = static_cast<std::uint8_t>((x / 8 + 64 * (y / 8)) * 2 + (y % 8) / 4 + (x % 8) * 97 + (y % 8) * 13);
    }
    const int distinct = distinctTiles(picture->indices);
    const PatternLayout layout = packPatterns(picture->indices);
    EXPECT_EQ(layout.bytes.size(), leastPatternBytes(picture->indices));
    EXPECT_LE(layout.bytes.size(), std::size_t{64} * static_cast<std::size_t>(distinct));
    expectLayoutHoldsPicture(layout, *picture);
}

}  // namespace
}  // namespace s2draw::test
