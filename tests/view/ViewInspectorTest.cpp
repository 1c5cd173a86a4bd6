// The tile inspector of s2draw view at a pseudo-terminal, watched through libvterm: the cursor's
// frame round its tile in each symbol mode, the status row after moves, the view panning to keep
// the cursor in sight, the frame in a sixel picture's pixels, and the shading of the tiles that
// share pattern bytes with the cursor's tile, then every shared tile, with their counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sixel.h>
#include <string>

#include "generator/ScreenFileBuilder.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

constexpr ColorWord DarkBlue = 8 << 10;

// Every tile a pattern of its own (word 2k for tile k: no two overlap), all of colour 1.
ScreenFileBuilder plainTiles() {
    ScreenFileBuilder builder;
    builder.setColor(1, DarkBlue);
    TilePattern blue;
    blue.fill(1);
    for (int k = 0; k < MapTiles * MapTiles; ++k) {
        builder.setMapEntry(k % MapTiles, k / MapTiles, static_cast<MapEntry>(2 * k));
        builder.setPattern(static_cast<MapEntry>(2 * k), blue);
    }
    return builder;
}

using Shown = std::set<std::tuple<int, int, int>>;

// The colours that a cell shows: its background where no glyph covers it, the glyph's colour
// where a full block does, else both.
Shown visible(const VtScreen& screen, int row, int column) {
    const bool reversed = screen.reverse(row, column);
    const VtColour fg = reversed ? screen.background(row, column) : screen.foreground(row, column);
    const VtColour bg = reversed ? screen.foreground(row, column) : screen.background(row, column);
    const char32_t glyph = screen.cell(row, column);
    Shown colours;
    if (glyph != U'\u2588') colours.insert({bg.red, bg.green, bg.blue});
    if (glyph != 0 && glyph != U' ') colours.insert({fg.red, fg.green, fg.blue});
    return colours;
}

// The cells above the status row that show a colour other than the tiles' own and the screen's.
struct Marked {
    int top = -1, left = -1, bottom = -1, right = -1;  // inclusive; -1 when none
    std::set<std::pair<int, int>> cells;
    bool has(int row, int column) const { return cells.count({row, column}) != 0; }
};

Marked marked(const VtScreen& screen, const Shown& plain) {
    Marked m;
    for (int row = 0; row + 1 < screen.rows(); ++row) {
        for (int column = 0; column < screen.columns(); ++column) {
            const auto colours = visible(screen, row, column);
            if (std::includes(plain.begin(), plain.end(), colours.begin(), colours.end())) continue;
            m.cells.insert({row, column});
            if (m.top < 0 || row < m.top) m.top = row;
            if (m.left < 0 || column < m.left) m.left = column;
            m.bottom = std::max(m.bottom, row);
            m.right = std::max(m.right, column);
        }
    }
    return m;
}

class Inspector : public ::testing::Test {
protected:
    PtyOptions viewing(const std::string& file, std::vector<std::string> options = {}) {
        PtyOptions run;
        run.workingDirectory = dir.path();
        run.arguments = {"view"};
        run.arguments.insert(run.arguments.end(), options.begin(), options.end());
        run.arguments.push_back(file);
        return run;
    }

    static ::testing::AssertionResult statusShows(PtyProcess& run, std::string_view text) {
        if (run.waitFor([&](const VtScreen& screen) {
                return screen.rowText(screen.rows() - 1).find(text) != std::string::npos;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no \"" << text << "\" in the status row\n" << run.screen().text();
    }

    // The status row's words for tile C,R of plainTiles.
    static std::string tileStatus(const ScreenFileBuilder& builder, int column, int row) {
        const auto word = static_cast<MapEntry>(2 * (row * MapTiles + column));
        return "tile " + std::to_string(column) + "," + std::to_string(row) + "  word " + std::to_string(word) +
               "  pattern at " + std::to_string(builder.patternOffset(word)) + "  ";
    }

    TempDir dir;
};

// A ring: marked cells all round, the tile itself (its middle) showing through.
void expectRing(const Marked& m) {
    ASSERT_GE(m.top, 0) << "no frame";
    EXPECT_GE(m.right - m.left, 4);
    EXPECT_GE(m.bottom - m.top, 2);
    EXPECT_FALSE(m.has((m.top + m.bottom) / 2, (m.left + m.right) / 2)) << "the tile itself shows inside the frame";
    for (int column = m.left + 1; column < m.right; ++column) {
        EXPECT_TRUE(m.has(m.top, column) && m.has(m.bottom, column)) << "top and bottom at column " << column;
    }
    for (int row = m.top + 1; row < m.bottom; ++row) {
        EXPECT_TRUE(m.has(row, m.left) && m.has(row, m.right)) << "left and right at row " << row;
    }
}

TEST_F(Inspector, TheCursorsFrameMovesByATileAndTheStatusRowTellsItsTile) {
    const ScreenFileBuilder builder = plainTiles();
    writeFile(dir / "tiles.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyProcess run(viewing("tiles.s2d"));
    // Zoomed 8 times a tile is 60 x 60 of the cells' 10 x 20 pixels: 6 columns, 3 rows.
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    run.type("+++");
    ASSERT_TRUE(statusShows(run, "zoom 8x at 203,224"));
    const VtScreen& screen = run.screen();
    const Shown tiles = visible(screen, 12, 40);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(marked(screen, tiles).cells.size(), 0u) << "no marks before the inspector is on";

    run.type("i");  // the tile in the middle of the view
    ASSERT_TRUE(statusShows(run, "tiles.s2d  [1/1]  " + tileStatus(builder, 32, 32) + "zoom 8x at 203,224"));
    const Marked first = marked(screen, tiles);
    expectRing(first);
    // The tile's pixels 256 ... 263 lie at columns 39.6 ... 45.6 and rows 12 ... 15.
    EXPECT_LE(first.left, 39);
    EXPECT_GE(first.right, 45);
    EXPECT_LE(first.top, 12);
    EXPECT_GE(first.bottom, 14);

    struct Move {
        const char* keys;
        int column, row;
        int columns, rows;  // the frame's move in cells, from the first place
    } moves[] = {
        {"l", 33, 32, 6, 0},       {"\x1b[C", 34, 32, 12, 0}, {"j", 34, 33, 12, 3},
        {"\x1b[B", 34, 34, 12, 6}, {"k", 34, 33, 12, 3},      {"\x1b[A", 34, 32, 12, 0},
        {"h", 33, 32, 6, 0},       {"\x1b[D", 32, 32, 0, 0},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.keys);
        run.type(move.keys);
        ASSERT_TRUE(statusShows(run, tileStatus(builder, move.column, move.row) + "zoom 8x at 203,224"))
            << "the view stays while the cursor is in it";
        const Marked now = marked(screen, tiles);
        expectRing(now);
        EXPECT_NEAR(now.left - first.left, move.columns, 1);
        EXPECT_NEAR(now.top - first.top, move.rows, 1);
    }

    run.type("i");
    ASSERT_TRUE(statusShows(run, "tiles.s2d  [1/1]  zoom 8x at 203,224"));
    EXPECT_EQ(marked(screen, tiles).cells.size(), 0u) << "the frame goes with the inspector";
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(Inspector, TheViewPansToKeepTheCursorInSightAndStopsAtTheEdge) {
    const ScreenFileBuilder builder = plainTiles();
    writeFile(dir / "tiles.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyProcess run(viewing("tiles.s2d"));
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    run.type("+++i");
    ASSERT_TRUE(statusShows(run, tileStatus(builder, 32, 32) + "zoom 8x at 203,224"));
    const VtScreen& screen = run.screen();
    const Shown tiles = visible(screen, 0, 0);
    // The view holds pixels 203 ... 309: tile 38 (304 ... 311) and its frame need it to move on.
    run.type("llllll");
    ASSERT_TRUE(statusShows(run, tileStatus(builder, 38, 32)));
    EXPECT_EQ(screen.rowText(24).find("at 203,224"), std::string::npos) << "the view moved";
    const Marked moved = marked(screen, tiles);
    expectRing(moved);
    EXPECT_GT(moved.left, 60) << "the frame, whole, at the right of the view";

    // Up to the map's edge: 32 tiles up, then no further; the frame then is cut by the image's edge.
    run.type(std::string(40, 'k'));
    ASSERT_TRUE(statusShows(run, tileStatus(builder, 38, 0)));
    ASSERT_TRUE(statusShows(run, ",0  "));  // the view's top is the image's
    const Marked top = marked(screen, tiles);
    EXPECT_EQ(top.top, 0);
    EXPECT_FALSE(top.has(0, (top.left + top.right) / 2)) << "the tile's first row shows at the top";

    // Zooming out keeps the cursor where it is.
    run.type("---");
    ASSERT_TRUE(statusShows(run, tileStatus(builder, 38, 0) + "zoom 1x"));
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(Inspector, TheFrameShowsInEverySymbolMode) {
    const ScreenFileBuilder builder = plainTiles();
    writeFile(dir / "tiles.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    for (const char* mode : {"symbols", "symbols256", "symbols16"}) {
        for (const char* zoom : {"", "+++"}) {
            SCOPED_TRACE(std::string(mode) + " zoom " + zoom);
            PtyProcess run(viewing("tiles.s2d", {"--mode", mode}));
            ASSERT_TRUE(statusShows(run, "zoom 1x"));
            run.type(zoom);
            ASSERT_TRUE(statusShows(run, *zoom ? "zoom 8x" : "zoom 1x"));
            Shown plain = visible(run.screen(), 0, 40);  // the tiles
            const Shown around = visible(run.screen(), 0, 0);  // the screen round the picture
            plain.insert(around.begin(), around.end());
            run.type("i");
            ASSERT_TRUE(statusShows(run, tileStatus(builder, 32, 32)));
            const Marked m = marked(run.screen(), plain);
            ASSERT_GE(m.top, 0) << "no frame";
            // Wherever the frame is, it lies round the middle of the picture.
            EXPECT_LE(m.left, 40);
            EXPECT_GE(m.right, 40);
            EXPECT_LE(m.top, 12);
            EXPECT_GE(m.bottom, 12);
            EXPECT_LT(m.cells.size(), 60u) << "a frame, not a flood";
            if (*zoom) expectRing(m);
            run.type("q");
            EXPECT_TRUE(run.waitForExit().exited);
        }
    }
}

// libvterm shows no images: the sixel picture is read back by libsixel's decoder instead.
TEST_F(Inspector, TheFrameIsInTheSixelPicturesPixels) {
    const ScreenFileBuilder builder = plainTiles();
    writeFile(dir / "tiles.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyProcess run(viewing("tiles.s2d", {"--mode", "sixel"}));
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    run.type("i");
    ASSERT_TRUE(statusShows(run, tileStatus(builder, 32, 32)));
    // The status row follows the picture in the frame's one write: the last picture is the inspector's.
    const std::string& out = run.output();
    const std::size_t start = out.rfind("\x1bP");
    const std::size_t end = out.find("\x1b\\", start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string sixel = out.substr(start, end + 2 - start);
    unsigned char* pixels = nullptr;
    unsigned char* palette = nullptr;
    int width = 0, height = 0, colours = 0;
    ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                 static_cast<int>(sixel.size()), &pixels, &width, &height, &palette,
                                                 &colours, nullptr)));
    auto colour = [&](int x, int y) {
        const unsigned char* c = palette + 3 * pixels[y * width + x];
        return std::tuple<int, int, int>{c[0], c[1], c[2]};
    };
    // Image pixel p is shown from pixel p * side / 512 on; tile 32,32 is pixels 256 ... 263.
    const int first = 256 * width / 512;
    const int after = (264 * width + 511) / 512;  // the first pixel shown of image pixel 264 or later
    const auto tiles = colour(width / 10, height / 10);
    EXPECT_EQ(colour(260 * width / 512, 260 * height / 512), tiles) << "the tile shows inside the frame";
    for (const auto& [x, y] : {std::pair{first - 1, 260 * height / 512}, {after, 260 * height / 512},
                              {260 * width / 512, first - 1}, {260 * width / 512, after}, {first - 1, first - 1}}) {
        EXPECT_NE(colour(x, y), tiles) << "the frame at " << x << "," << y;
    }
    EXPECT_EQ(colour(240 * width / 512, 260 * height / 512), tiles) << "and no further";
    std::free(pixels);
    std::free(palette);
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(Inspector, SShadesTheCursorsPartnersThenEverySharedTileAndTheStatusRowCountsThem) {
    ScreenFileBuilder builder = plainTiles();
    // 30,30, 31,30 and 34,33 read the same pattern; 28,34's odd word overlaps 29,34's pattern.
    const auto wordOf = [](int column, int row) { return static_cast<MapEntry>(2 * (row * MapTiles + column)); };
    builder.setMapEntry(31, 30, wordOf(30, 30));
    builder.setMapEntry(34, 33, wordOf(30, 30));
    builder.setMapEntry(28, 34, static_cast<MapEntry>(wordOf(29, 34) - 1));
    writeFile(dir / "shared.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyOptions options = viewing("shared.s2d");
    options.columns = 120;  // the whole status row
    PtyProcess run(options);
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    run.type("+++i");
    ASSERT_TRUE(statusShows(run, "tile 32,32  word 4160  pattern at 141940  zoom 8x at 176,224"))
        << "a tile that shares nothing says nothing of sharing";
    const VtScreen& screen = run.screen();
    const Shown tiles = visible(screen, 0, 0);
    const Marked unshaded = marked(screen, tiles);

    // Where a tile's middle shows: the view starts at pixel 176,224, a pixel is 7.5 of the cells' 10 x 20.
    auto middle = [](int column, int row) {
        return std::pair{((row * 8 + 4) - 224) * 15 / 40, ((column * 8 + 4) - 176) * 15 / 20};
    };
    auto expectShaded = [&](std::initializer_list<std::pair<int, int>> shadedTiles,
                            std::initializer_list<std::pair<int, int>> plainTiles) {
        const Marked now = marked(screen, tiles);
        for (const auto& [column, row] : shadedTiles) {
            const auto [r, c] = middle(column, row);
            EXPECT_TRUE(now.has(r, c)) << "tile " << column << "," << row << " is shaded";
        }
        for (const auto& [column, row] : plainTiles) {
            const auto [r, c] = middle(column, row);
            EXPECT_FALSE(now.has(r, c)) << "tile " << column << "," << row << " is not";
        }
    };

    run.type("hhkk");
    ASSERT_TRUE(statusShows(run, "tile 30,30  word 3900  pattern at 133620  shared with 2 tiles  zoom 8x"));
    run.type("s");
    ASSERT_TRUE(statusShows(run, "tile 30,30  word 3900  pattern at 133620  shared with 2 tiles  2 shaded  zoom 8x"));
    expectShaded({{31, 30}, {34, 33}}, {{28, 34}, {29, 34}, {33, 30}, {30, 31}});
    // The partners follow the cursor.
    run.type("hhjjjj");
    ASSERT_TRUE(statusShows(run, "tile 28,34  word 4409  pattern at 149908  shared with 1 tile  1 shaded"));
    expectShaded({{29, 34}}, {{30, 30}, {31, 30}, {34, 33}});

    run.type("s");
    ASSERT_TRUE(statusShows(run, "tile 28,34  word 4409  pattern at 149908  shared with 1 tile  5 shared tiles shaded"));
    expectShaded({{30, 30}, {31, 30}, {34, 33}, {28, 34}, {29, 34}}, {{33, 30}, {30, 31}, {27, 34}, {35, 33}});
    run.type("ll");
    ASSERT_TRUE(statusShows(run, "tile 30,34  word 4412  pattern at 150004  5 shared tiles shaded"));

    run.type("s");
    ASSERT_TRUE(statusShows(run, "tile 30,34  word 4412  pattern at 150004  zoom 8x"));
    EXPECT_EQ(marked(screen, tiles).cells.size(), unshaded.cells.size()) << "the shading is gone";
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

// Patterns counted from offset 52: the first tiles' patterns lie on the header, the map
// ([100, 8292)) and the colour table ([8308, 8820)), which makes them shared too.
TEST_F(Inspector, TheStatusRowSaysWhichAreasTheTilesPatternLiesOn) {
    ScreenFileBuilder builder(ScreenLayout{.mapField = 64, .patternField = 0, .colorField = 8292});
    TilePattern blue;
    blue.fill(1);
    for (int k = 137; k < MapTiles * MapTiles; ++k) builder.setPattern(static_cast<MapEntry>(2 * k), blue);
    for (int k = 0; k < MapTiles * MapTiles; ++k) builder.setMapEntry(k % MapTiles, k / MapTiles, static_cast<MapEntry>(2 * k));
    writeFile(dir / "low.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyOptions options = viewing("low.s2d");
    options.columns = 120;
    PtyProcess run(options);
    ASSERT_TRUE(statusShows(run, "zoom 1x"));
    run.type("i" + std::string(32, 'h') + std::string(32, 'k'));
    ASSERT_TRUE(statusShows(run, "tile 0,0  word 0  pattern at 52  on the header and the map  zoom 1x"));
    run.type("l");
    ASSERT_TRUE(statusShows(run, "tile 1,0  word 2  pattern at 116  on the map  zoom 1x"));
    run.type(std::string(8, 'j') + std::string(7, 'l'));  // tile 8,8: 520, pattern [33332, 33396)
    ASSERT_TRUE(statusShows(run, "tile 8,8  word 1040  pattern at 33332  zoom 1x"));
    run.type("ss");  // the 137 tiles whose patterns start below 8820
    ASSERT_TRUE(statusShows(run, "tile 8,8  word 1040  pattern at 33332  137 shared tiles shaded"));
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

TEST_F(Inspector, TheStatusRowsHelpNamesTheKeys) {
    const ScreenFileBuilder builder = plainTiles();
    writeFile(dir / "tiles.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));
    PtyOptions options = viewing("tiles.s2d");
    options.columns = 200;
    PtyProcess run(options);
    ASSERT_TRUE(statusShows(run, "arrows pan  i tiles  n/p file"));
    run.type("i");
    ASSERT_TRUE(statusShows(run, "arrows move tile  s shade partners  i end tiles  n/p file"));
    run.type("s");
    ASSERT_TRUE(statusShows(run, "s shade all shared  i end tiles"));
    run.type("s");
    ASSERT_TRUE(statusShows(run, "s no shade  i end tiles"));
    run.type("i");
    ASSERT_TRUE(statusShows(run, "arrows pan  i tiles"));
    run.type("q");
    EXPECT_TRUE(run.waitForExit().exited);
}

}  // namespace
}  // namespace s2draw::test
