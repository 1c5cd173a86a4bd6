// The preview drawing: the palette from the colour table and every image pixel one place down and
// right on the 320 x 200 surface, and the hold of the finished picture.
#include <gtest/gtest.h>

#include <vector>

#include "console/ConsoleOut.h"
#include "console/KeySource.h"
#include "converter/PreviewDrawing.h"
#include "display/PreviewSurface.h"
#include "base/FatalError.h"

namespace s2draw::test {

namespace {

// Drives PreviewDrawing through start, plotPixel and end, then checks the palette, the frame and
// the graphics mode left on a PreviewSurface. The fixture tests draw to an off-screen output and
// pass a small function in place of the file's colour table. The hold test builds its own surface
// instead, with a display and a key source that share one count of keys read. From that count it
// can tell whether the typed-ahead keys were dropped, a key was awaited and the display was closed
// in that order.
struct Discard final : ByteSink {
    void write(std::string_view) override {}
};

// Each test gets a fresh surface, so no palette or pixels carry over from one test to the next.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest()
        : console(ConsoleOut::Setup::redirectedTo(discard)), fatal(console),
          surface(console, fatal, std::make_unique<OffScreenOutput>()) {}

    // Members are constructed in declaration order: console takes discard, fatal takes console,
    // and surface takes both. Moving one above what it uses would hand over an object that is not
    // built yet.
    Discard discard;
    ConsoleOut console;
    FatalError fatal;
    PreviewSurface surface;
};

// A palette value packs red + 256 * green + 65536 * blue. The word 0x001F has its low five bits
// full, so red is 63 while the empty green and blue give 1: 63 + 256 + 65536 = 65855.
TEST_F(PreviewTest, ColourWordsBecomeOddSixBitComponents) {
    struct Case {
        std::uint16_t word;
        std::int32_t value;
    } cases[] = {
        {0x0000, 65'793},            // 1, 1, 1
        {0x7FFF, 4'144'959},         // 63, 63, 63
        {0x001F, 65'855},            // red 63, green 1, blue 1
        {0x03E0, 65'536 + 63 * 256 + 1},
        {0x7C00, 63 * 65'536 + 256 + 1},
        {0x8000, 65'793},            // the top bit is no colour
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewDrawing::paletteValue(c.word), c.value) << std::hex << c.word;
}

TEST_F(PreviewTest, StartLoadsEveryEntryFromTheColourTableInOrder) {
    std::vector<int> asked;
    PreviewDrawing preview(surface, [&](int colour) -> std::uint16_t {
        asked.push_back(colour);
        // Colours 3 to 255 share one word, so entry 255 below shows that loading reached the end
        // of the table.
        return colour == 0 ? 0x0000 : colour == 1 ? 0x7FFF : colour == 2 ? 0x001F : 0x03E0;
    });
    preview.start();
    EXPECT_TRUE(surface.inGraphicsMode());
    ASSERT_EQ(asked.size(), 256u);
    for (int c = 0; c < 256; ++c) EXPECT_EQ(asked[c], c);
    EXPECT_EQ(surface.paletteEntry(0), (Rgb{1, 1, 1}));
    EXPECT_EQ(surface.paletteEntry(1), (Rgb{63, 63, 63}));
    EXPECT_EQ(surface.paletteEntry(2), (Rgb{63, 1, 1}));
    EXPECT_EQ(surface.paletteEntry(255), (Rgb{1, 63, 1}));
    // Nothing is plotted yet: column 0 and row 0 show colour 0 of the file.
    EXPECT_EQ(surface.frame().colourAt(0, 0), (Rgb{1, 1, 1}));
}

TEST_F(PreviewTest, ImagePixelsShowOnePlaceDownAndRight) {
    PreviewDrawing preview(surface, [](int) -> std::uint16_t { return 0; });
    preview.start();
    struct Case {
        int x, y, index;
        int shownX, shownY;  // -1: not shown
    } cases[] = {
        {0, 0, 7, 1, 1}, {318, 198, 8, 319, 199}, {319, 0, 9, -1, -1}, {0, 199, 10, -1, -1}, {511, 511, 11, -1, -1},
    };
    // The surface is not cleared between cases, so each one is compared with the frame just before
    // it. A pixel that is not shown must leave that frame wholly unchanged.
    for (const Case& c : cases) {
        const Frame before = surface.frame();
        preview.plotPixel(c.x, c.y, c.index);
        Frame expected = before;
        // Image pixel (318, 198) lands on (319, 199), the last place of the surface. Pixel (319,
        // 0) would need column 320, and without a bounds check its index 320 + 320 * 1 would hit
        // column 0 of row 2.
        if (c.shownX >= 0) expected.pixels[c.shownX + 320 * c.shownY] = static_cast<std::uint8_t>(c.index);
        EXPECT_TRUE(surface.frame() == expected) << c.x << "," << c.y;
    }
}

TEST_F(PreviewTest, AWholeWalkShowsOnlyTheTopLeftTiles) {
    PreviewDrawing preview(surface, [](int) -> std::uint16_t { return 0; });
    preview.start();
    // The tile walk: 64 rows of 64 tiles of 8 x 8 pixels. Tiles of columns 40 ... 63 and rows
    // 25 ... 63 carry index 9, which must never show.
    for (int tileRow = 0; tileRow < 64; ++tileRow) {
        for (int tileColumn = 0; tileColumn < 64; ++tileColumn) {
            // Column 40 starts at image x = 320 and row 25 at y = 200, both already past the edge
            // after the shift by one.
            const int index = tileColumn >= 40 || tileRow >= 25 ? 9 : 1;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) preview.plotPixel(tileColumn * 8 + x, tileRow * 8 + y, index);
            }
        }
    }
    int shown = 0;
    const Frame frame = surface.frame();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int index = frame.pixels[x + 320 * y];
            EXPECT_NE(index, 9) << x << "," << y;
            // The shift leaves this row and column unplotted, so they keep index 0.
            if (x == 0 || y == 0) {
                EXPECT_EQ(index, 0) << x << "," << y;
            }
            shown += index == 1;
        }
    }
    // 319 columns times 199 rows, the surface without its first column and first row.
    EXPECT_EQ(shown, 63'481);
    preview.end();
    EXPECT_FALSE(surface.inGraphicsMode());
}

TEST_F(PreviewTest, EndWithoutAPreviewChangesNothing) {
    // This lookup fails the test if it is called at all, which proves that end does not load the
    // palette.
    PreviewDrawing preview(surface, [](int) -> std::uint16_t {
        ADD_FAILURE() << "the colour table is read only for a preview";
        return 0;
    });
    console.setCursor(3, 4);
    preview.end();
    EXPECT_FALSE(surface.inGraphicsMode());
    EXPECT_EQ(console.cursor(), (CursorPos{3, 4}));
}

// A display that a person sees, and keys that a person types, both recorded.
struct SeenOutput final : FrameOutput {
    bool open() override { return true; }
    void draw(const Frame&) override {}
    // Stores how many keys had been read when the display closed; -1 would mean that it never
    // closed.
    void close() override { closedAfterKeys = keysRead; }
    bool shownOnTerminal() const override { return onTerminal; }
    void setCaption(std::string_view text) override { caption = text; }
    bool onTerminal = true;
    std::string caption;
    int keysRead = 0;
    int closedAfterKeys = -1;
};

struct TypedKeys final : KeySource {
    explicit TypedKeys(SeenOutput& display) : display_(display) {}
    Result nextKey() override {
        ++display_.keysRead;
        // Interrupted results come first, then a key. With 2 interruptions the third call returns
        // the key, so keysRead ends at 3.
        if (interruptions > 0) {
            --interruptions;
            return {Status::Interrupted};
        }
        return {Status::Key, Key::character('x')};
    }
    // A value of 0 means that the discard came before the first key was asked for. A later discard
    // would store a higher count, and none at all leaves -1.
    void discardTypedAhead() override { discardedBeforeKeys = display_.keysRead; }
    bool fromTerminal() const override { return terminal; }
    bool terminal = true;
    int interruptions = 0;
    int discardedBeforeKeys = -1;

private:
    SeenOutput& display_;
};

// The wait needs both the display and the keys to be on a terminal; with either one missing, end
// must return without asking for a key.
TEST(PreviewHold, OnlyAPictureOnATerminalWithKeysFromItWaitsForOneKey) {
    struct Case {
        bool displayOnTerminal;
        bool keysFromTerminal;
        int interruptions;
        int keysRead;
    } cases[] = {
        {true, true, 0, 1},
        {true, true, 2, 3},  // signals that end nothing: the wait goes on
        {true, false, 0, 0},
        {false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "display on terminal " << c.displayOnTerminal << ", keys from terminal "
                                          << c.keysFromTerminal << ", interruptions " << c.interruptions);
        Discard discard;
        ConsoleOut console(ConsoleOut::Setup::redirectedTo(discard));
        FatalError fatal(console);
        auto display = std::make_unique<SeenOutput>();
        // Taken before the move below, which passes on ownership but leaves the object where it
        // is. The reference is good only while surface keeps the display.
        SeenOutput& seen = *display;
        seen.onTerminal = c.displayOnTerminal;
        PreviewSurface surface(console, fatal, std::move(display));
        TypedKeys keys(seen);
        keys.terminal = c.keysFromTerminal;
        keys.interruptions = c.interruptions;
        int polls = 0;
        // The last argument runs once for each interrupted read, so polls must equal the number of
        // interruptions.
        PreviewDrawing preview(surface, [](int) -> std::uint16_t { return 0; }, &keys, [&] { ++polls; });
        preview.start();
        preview.end();
        EXPECT_EQ(seen.keysRead, c.keysRead);
        EXPECT_EQ(polls, c.interruptions);
        // Where no key is awaited this expects 0, not -1, so the display must still have been
        // closed.
        EXPECT_EQ(seen.closedAfterKeys, c.keysRead) << "the text screen comes back after the key";
        EXPECT_FALSE(surface.inGraphicsMode());
        if (c.keysRead > 0) {
            EXPECT_EQ(keys.discardedBeforeKeys, 0) << "keys typed during the walk are dropped first";
            EXPECT_EQ(seen.caption, PreviewDrawing::HoldHint);
        } else {
            EXPECT_EQ(seen.caption, "");
        }
    }
}

}  // namespace

}  // namespace s2draw::test
