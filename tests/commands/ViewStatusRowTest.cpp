// The viewer's status row in words, fitted to the terminal's width: the help goes first, then the
// zoom, then the inspector's facts take a shorter form, and a long name gives up its start, so that
// the tile, its word, its pattern's offset and the counts stay at 80 columns as at 120.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/ViewStatusRow.h"

namespace s2draw::test {
namespace {

// Only the fields that every row needs are set, giving "[2/3]" and "zoom 8x at 176,224". The state
// and the tile keep their defaults, which the first test relies on for a shown picture with no
// inspector; each test then changes what it is about.
ViewStatus viewing(std::string_view name, int columns) {
    ViewStatus status;
    status.name = name;
    status.place = 2;
    status.count = 3;
    status.zoom = 8;
    status.left = 176;
    status.top = 224;
    status.columns = columns;
    return status;
}

// The row prints sharedWith and shaded as separate counts: with Shading::Shared and 5 it reads
// "shares 2  all 5 shaded", so neither number is worked out from the other.
TileStatus sharedTile(Shading shading, int shaded, std::vector<ScreenArea> overlaps = {}) {
    return TileStatus{.column = 30, .row = 30, .word = 3900, .patternOffset = 133620, .sharedWith = 2,
                      .overlaps = std::move(overlaps), .shading = shading, .shaded = shaded};
}

std::size_t columnsOf(const std::string& row) {
    std::size_t n = 0;
    for (const char byte : row) n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return n;
}

struct Case {
    const char* what;
    int columns;
    std::string name;
    // Empty when the inspector is off.
    std::optional<TileStatus> tile;
    std::string row;
};

TEST(ViewStatusRow, TheFactsStayAt80And120ColumnsAndTheHelpGoesFirst) {
    // The widest facts: all 4096 tiles of a 64 by 64 map hold one word, so the tile has 4095
    // partners and 4096 are shaded.
    const TileStatus far{.column = 63, .row = 63, .word = 65535, .patternOffset = 2162707, .sharedWith = 4095,
                         .overlaps = {}, .shading = Shading::Shared, .shaded = 4096};
    const Case cases[] = {
        {"wide, no inspector: all of it", 200, "demo.s2d", std::nullopt,
         "demo.s2d  [2/3]  zoom 8x at 176,224  colour  q quit  +/- zoom  arrows pan  i tiles  n/p file  c gray"},
        {"80, no inspector: the help from its end", 80, "demo.s2d", std::nullopt,
         "demo.s2d  [2/3]  zoom 8x at 176,224  colour  q quit  +/- zoom  arrows pan"},
        {"120, the partners shaded", 120, "demo.s2d", sharedTile(Shading::Partners, 2),
         "demo.s2d  [2/3]  tile 30,30  word 3900  pattern at 133620  shared with 2 tiles  2 shaded  zoom 8x at 176,224"
         "  colour"},
        {"80, no shading: no help, no zoom", 80, "demo.s2d", sharedTile(Shading::None, 0),
         "demo.s2d  [2/3]  tile 30,30  word 3900  pattern at 133620  shared with 2 tiles"},
        {"80, the partners shaded: the short form", 80, "demo.s2d", sharedTile(Shading::Partners, 2),
         "demo.s2d  [2/3]  tile 30,30 word 3900 at 133620  shares 2  2 shaded"},
        {"80, every shared tile shaded", 80, "demo.s2d", sharedTile(Shading::Shared, 5),
         "demo.s2d  [2/3]  tile 30,30 word 3900 at 133620  shares 2  all 5 shaded"},
        {"120, on the map", 120, "demo.s2d", sharedTile(Shading::Partners, 2, {ScreenArea::Map}),
         "demo.s2d  [2/3]  tile 30,30  word 3900  pattern at 133620  shared with 2 tiles  on the map  2 shaded"
         "  zoom 8x at 176,224"},
        {"80, on the map and the colour table", 80, "demo.s2d",
         sharedTile(Shading::None, 0, {ScreenArea::Map, ScreenArea::Colors}),
         "demo.s2d  [2/3]  tile 30,30 word 3900 at 133620  shares 2  on map+colours"},
        {"80, on all three", 80, "demo.s2d",
         sharedTile(Shading::Partners, 2, {ScreenArea::Header, ScreenArea::Map, ScreenArea::Colors}),
         "\u20262/3]  tile 30,30 word 3900 at 133620  shares 2  on header+map+colours  2 shaded"},
        {"80, the largest numbers", 80, "demo.s2d", far,
         "demo.s2d  [2/3]  tile 63,63 word 65535 at 2162707  shares 4095  all 4096 shaded"},
        {"80, a long name gives up its start", 80, std::string(60, 'n') + ".s2d", far,
         "\u2026nnnn.s2d  [2/3]  tile 63,63 word 65535 at 2162707  shares 4095  all 4096 shaded"},
    };
    for (const Case& c : cases) {
        ViewStatus status = viewing(c.name, c.columns);
        status.tile = c.tile;
        const std::string row = viewStatusRow(status);
        EXPECT_EQ(row, c.row) << c.what;
        // The width is checked apart from the text, so an expected row typed too long fails as
        // well.
        if (c.tile) {
            EXPECT_LE(columnsOf(row), static_cast<std::size_t>(c.columns)) << c.what;
        }
    }
}

// The zoom set by viewing() must not show here, since there is no picture, and the help stays.
TEST(ViewStatusRow, AFileNotShownSaysWhyAndTheWayOn) {
    ViewStatus status = viewing("pipe.s2d", 80);
    status.state = ViewStatus::State::Waiting;
    EXPECT_EQ(viewStatusRow(status), "pipe.s2d  [2/3]  waiting for data  n/p file  q quit");
    // The same status is used again with only its state changed, so the reason alone may differ
    // between the two rows.
    status.state = ViewStatus::State::NoMemory;
    EXPECT_EQ(viewStatusRow(status), "pipe.s2d  [2/3]  not enough memory to show it  n/p file  q quit");
}

}  // namespace
}  // namespace s2draw::test
