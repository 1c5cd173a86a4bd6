// Which tiles read each other's pattern bytes: the same word, a neighbouring word whose 64 bytes
// overlap by 32, and words far enough apart to share nothing; a tile whose bytes lie on the header,
// the map or the colour table; and the span that the map reaches.
#include "format/TileSharing.h"

#include <gtest/gtest.h>

#include <vector>

namespace s2draw::test {
namespace {

// The map and the colour table before every pattern: no tile lies on an area.
constexpr ScreenPlaces AreasFirst{.patternBase = 65587, .mapStart = 37, .colorBase = 8230};
// A made file's places with its patterns counted from 8820.
constexpr ScreenPlaces Made{.patternBase = 8820, .mapStart = 69, .colorBase = 8261};

struct SharingCase {
    const char* name;
    std::vector<std::pair<int, MapEntry>> placed;  // tiles given a word; every other tile has word 1000
    int tile;
    std::vector<int> partners;
};

TEST(TileSharing, PartnersAreTheTilesWhoseWordsDifferByAtMostOne) {
    const std::vector<SharingCase> cases = {
        {"the same word twice", {{5, 7}, {4095, 7}}, 5, {4095}},
        {"an even word and the odd one above it", {{0, 8}, {1, 9}}, 0, {1}},
        {"an odd word and the even one above it", {{0, 9}, {1, 10}}, 0, {1}},
        {"both neighbours and the word itself, ascending", {{300, 20}, {2, 21}, {100, 19}, {7, 20}}, 20 + 280, {2, 7, 100}},
        {"two apart share nothing", {{10, 30}, {11, 32}}, 10, {}},
        {"word 0 has no neighbour below", {{0, 0}, {1, 1}, {2, 0xFFFF}}, 0, {1}},
        {"word 65535 has no neighbour above", {{0, 0xFFFF}, {1, 0xFFFE}, {2, 0}}, 0, {1}},
    };
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<MapEntry, TileCount> words;
        words.fill(1000);
        for (const auto& [tile, word] : c.placed) words[static_cast<std::size_t>(tile)] = word;
        const TileSharing sharing(words, AreasFirst);
        EXPECT_EQ(sharing.partners(c.tile), c.partners);
        EXPECT_EQ(sharing.sharedWith(c.tile), static_cast<int>(c.partners.size()));
        for (const int partner : c.partners) {
            const auto back = sharing.partners(partner);
            EXPECT_NE(std::find(back.begin(), back.end(), c.tile), back.end()) << "sharing goes both ways";
        }
    }
}

TEST(TileSharing, CountsAndSpanOfAWholeMap) {
    std::array<MapEntry, TileCount> words;
    for (int tile = 0; tile < TileCount; ++tile) words[static_cast<std::size_t>(tile)] = static_cast<MapEntry>(2 * tile + 10);
    words[7] = 11;       // overlaps the patterns of tiles 0 (word 10) and 1 (word 12)
    words[4000] = 3;     // the lowest word, alone
    words[4001] = 9000;  // the highest, alone
    const TileSharing sharing(words, Made);
    EXPECT_EQ(sharing.sharedTiles(), 3);
    EXPECT_EQ(sharing.sharedWith(7), 2);
    EXPECT_EQ(sharing.sharedWith(6), 0);
    EXPECT_EQ(sharing.patternSpanFirst(), 8820 + 32 * 3);
    EXPECT_EQ(sharing.patternSpanEnd(), 8820 + 32 * 9000 + 64);
    EXPECT_EQ(sharing.patternOffset(7), 8820 + 32 * 11);
    EXPECT_EQ(sharing.word(4001), 9000);
}

TEST(TileSharing, EveryTileOnOneWordSharesWithAllTheOthers) {
    std::array<MapEntry, TileCount> words;
    words.fill(0xFFFF);
    const TileSharing sharing(words, AreasFirst);
    EXPECT_EQ(sharing.sharedTiles(), TileCount);
    EXPECT_EQ(sharing.sharedWith(123), TileCount - 1);
    EXPECT_EQ(sharing.partners(0).front(), 1);
    EXPECT_EQ(sharing.partners(4095).back(), 4094);
    EXPECT_EQ(sharing.patternSpanEnd(), 65587 + 32LL * 0xFFFF + 64) << "no 32-bit overflow";
}

TEST(TileSharing, ATileWhosePatternLiesOnAnAreaIsShared) {
    // Patterns from offset 52: word 0 lies on the header and the map (offsets 36 ... 8227), word 256
    // on the colour table (8228 ... 8739); the other words lie past them, two apart.
    const ScreenPlaces places{.patternBase = 52, .mapStart = 37, .colorBase = 8229};
    std::array<MapEntry, TileCount> words;
    for (int tile = 0; tile < TileCount; ++tile) words[static_cast<std::size_t>(tile)] = static_cast<MapEntry>(1000 + 2 * tile);
    words[0] = 0;
    words[1] = 256;
    const TileSharing sharing(words, places);
    EXPECT_EQ(sharing.overlaps(0), (std::vector<ScreenArea>{ScreenArea::Header, ScreenArea::Map}));
    EXPECT_EQ(sharing.overlaps(1), std::vector<ScreenArea>{ScreenArea::Colors});
    EXPECT_TRUE(sharing.overlaps(2).empty());
    EXPECT_EQ(sharing.sharedWith(0), 0) << "no other tile reads its bytes";
    EXPECT_TRUE(sharing.shared(0));
    EXPECT_TRUE(sharing.shared(1));
    EXPECT_FALSE(sharing.shared(2));
    EXPECT_EQ(sharing.sharedTiles(), 2);
}

}  // namespace
}  // namespace s2draw::test
