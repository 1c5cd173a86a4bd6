// Choosing how the terminal shows the surface, where the picture goes, and the sixel and kitty
// pictures' faithfulness to the indices and the palette.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sixel.h>
#include <libdeflate.h>

#include "display/modes/DrawingStyle.h"
#include "display/PictureBox.h"
#include "display/FrameOutputChoice.h"
#include "display/modes/SixelMode.h"

namespace s2draw::test {

namespace {

// Checks how the drawing mode is picked, where the picture goes and whether an encoded picture
// keeps its colours. The choice is tested with made-up replies and environments, so no real
// terminal takes part. The box sizes are fixed numbers for given screens. The last two tests
// encode a picture with a known palette, decode it by a separate route, libsixel for one and a
// base64 loop with libdeflate for the other, and compare pixel by pixel.
TEST(DrawingMode, SixelIsReadFromTheDeviceAttributes) {
    // Sixel is attribute 4, and it must stand as a number of its own: the 14 and 44 below do not
    // count. The reply also needs its question mark and its final c.
    struct Case {
        const char* reply;
        bool sixel;
    } cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;22c", true},
        {"\x1b[?4c", true},
        {"\x1b[?62;4c", true},
        {"\x1b[?1;2c", false},
        {"\x1b[?64;1;2;6;9;15;18;21;22c", false},
        {"\x1b[?14;44c", false},
        {"\x1b[?62;4;", false},  // cut short
        {"\x1b[4c", false},      // no private marker: not a device attributes reply
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(repliesSixel(c.reply), c.sixel) << c.reply + 1;
}

TEST(DrawingMode, OnlyAMissingOrDumbTerminalCannotShowGraphics) {
    for (const char* term : {"", "dumb"}) EXPECT_FALSE(canShowGraphics({term, false, {}})) << term;
    // The name alone is judged here: the variables are empty, and even a vt100 counts as able.
    for (const char* term : {"xterm-256color", "linux", "vt100", "screen"}) {
        EXPECT_TRUE(canShowGraphics({term, false, {}})) << term;
    }
}

TEST(DrawingMode, TheBestModeForTheTerminal) {
    const std::string sixel = "\x1b[?63;4c";
    const std::string plain = "\x1b[?62;22c";
    // tmux rules out both image modes, even with a sixel reply. Outside it, kitty is known from
    // TERM without any reply. Among the symbol modes TERM decides: the same plain reply leads to
    // true colour, 256 or 16 colours.
    struct Case {
        std::vector<std::string> variables;
        bool tmux;
        std::optional<std::string> attributes;
        DrawingMode mode;
    } cases[] = {
        {{"TERM=xterm-256color"}, false, sixel, DrawingMode::Sixel},
        {{"TERM=xterm-256color"}, false, plain, DrawingMode::SymbolsTrueColour},
        {{"TERM=xterm-256color"}, true, sixel, DrawingMode::SymbolsTrueColour},
        {{"TERM=xterm-kitty"}, false, std::nullopt, DrawingMode::Kitty},
        {{"TERM=xterm-kitty"}, true, std::nullopt, DrawingMode::SymbolsTrueColour},
        {{"TERM=screen-256color"}, true, plain, DrawingMode::Symbols256},
        {{"TERM=linux"}, false, plain, DrawingMode::Symbols16},
    };
    for (const Case& c : cases) {
        // substr(5) cuts off "TERM=", so TERM has to be the first variable of each case.
        PreviewEnvironment env{c.variables[0].substr(5), c.tmux, c.variables};
        EXPECT_EQ(chooseDrawingMode(env, c.attributes), c.mode) << c.variables[0] << (c.tmux ? " in tmux" : "");
    }
}

TEST(DrawingMode, NoTerminalAtAllKeepsTheSurfaceOffScreen) {
    // Null for both terminals means there is none. The empty TERM would be refused at a real
    // terminal, but here it must not stop the run.
    auto display = chooseFrameOutput(nullptr, nullptr, {"", false, {}});
    EXPECT_NE(dynamic_cast<OffScreenOutput*>(display.get()), nullptr);
    EXPECT_TRUE(display->open());  // even with TERM unset: scripted runs complete
}

TEST(DrawingMode, EachModeHasItsOwnStyleAndEncoder) {
    // insert reports false in its second part when the name is already there, which is how a
    // repeated name is found.
    std::set<std::string_view> names;
    for (const DrawingMode mode : {DrawingMode::Sixel, DrawingMode::Kitty, DrawingMode::SymbolsTrueColour,
                                   DrawingMode::Symbols256, DrawingMode::Symbols16}) {
        const DrawingStyle& style = drawingStyle(mode);
        // Looking a style up by its mode, and then a mode by the style's key, must lead back to
        // the start, so an entry filed under the wrong mode shows up.
        EXPECT_EQ(style.mode, mode) << style.name;
        EXPECT_TRUE(names.insert(style.name).second) << style.name << " twice";
        EXPECT_EQ(drawingModeForKey(style.key), mode) << style.key;
        EXPECT_FALSE(style.background.empty()) << style.name;
        // ASSERT, because the next line calls through this pointer.
        ASSERT_NE(style.makeEncoder, nullptr) << style.name;
        EXPECT_NE(style.makeEncoder({"xterm-256color", false, {"TERM=xterm-256color"}}), nullptr) << style.name;
    }
}

TEST(DrawingMode, AnUnknownKeyNamesNoMode) {
    // Keys match exactly, capitals included, and an unmatched key gives no mode instead of a
    // default.
    for (const char* key : {"", "Sixel", "symbols, true colour", "ascii"}) {
        EXPECT_EQ(drawingModeForKey(key), std::nullopt) << key;
    }
}

TEST(PictureBox, TheLargestCentredFourToThreeBox) {
    struct Case {
        // Rows and columns, then the width and height of a cell in pixels, 0 where unknown.
        ScreenGeometry screen;
        DrawingMode mode;
        // Top, left, rows and columns in cells, then the width and height in pixels. With cells of
        // 9 x 18, the 24 usable rows are 432 pixels high; 4:3 makes that 576 wide, or 64 columns,
        // and (80 - 64) / 2 leaves 8 on the left. On a single cell, symbols fill the whole 10 x 20
        // while a sixel image keeps to 10 x 7.
        PictureBox box;
    } cases[] = {
        // Cells of unknown size count as 10 x 20 pixels.
        {{25, 80, 0, 0}, DrawingMode::SymbolsTrueColour, {0, 7, 24, 66, 660, 480}},
        // Images keep off the last row.
        {{25, 80, 0, 0}, DrawingMode::Sixel, {0, 8, 24, 64, 640, 480}},
        {{25, 80, 9, 18}, DrawingMode::Sixel, {0, 8, 24, 64, 576, 432}},
        // A narrow terminal: the width decides, the box is centred in height.
        {{50, 40, 10, 20}, DrawingMode::Symbols256, {17, 0, 15, 40, 400, 300}},
        {{50, 40, 10, 20}, DrawingMode::Kitty, {17, 0, 15, 40, 400, 300}},
        // Degenerate sizes still give a box.
        {{1, 1, 0, 0}, DrawingMode::SymbolsTrueColour, {0, 0, 1, 1, 10, 20}},
        {{1, 1, 0, 0}, DrawingMode::Sixel, {0, 0, 1, 1, 10, 7}},
    };
    for (const Case& c : cases) {
        const PictureBox box = fitPicture(c.screen, c.mode);
        EXPECT_EQ(box, c.box) << c.screen.rows << "x" << c.screen.columns << " " << drawingModeName(c.mode)
                              << ": got top " << box.top << " left " << box.left << " rows " << box.rows
                              << " columns " << box.columns << " " << box.pixelWidth << "x" << box.pixelHeight;
    }
}

// The sixel picture read back by libsixel's decoder: every pixel in its entry's colour, scaled by
// repetition only. Sixel colour registers hold percentages, so a component may be off by 2 of 255.
TEST(SixelPicture, EveryPixelComesBackInItsEntrysColour) {
    Frame frame;
    // Components run from 0 to 63 and are widened before the comparison below. Red repeats every
    // 64 entries, but green then differs: entries 1 and 65 both have red 1, with green 63 and 47.
    for (int entry = 0; entry < 256; ++entry) {
        frame.palette[entry] = {static_cast<std::uint8_t>(entry % 64), static_cast<std::uint8_t>(63 - entry / 4),
                                static_cast<std::uint8_t>((entry * 7) % 64)};
    }
    // Adding the row number varies the pattern from row to row: the first pixel of the second row
    // is i = 320 and gets entry 193.
    for (int i = 0; i < SurfacePixels; ++i) frame.pixels[i] = static_cast<std::uint8_t>((i * 31 + i / 320) & 255);

    // The surface's own size, a larger one with an uneven factor of 2.4 in height, and a smaller
    // one that has to drop pixels. The encoder is given no cell counts here.
    for (const PictureBox box : {PictureBox{0, 0, 0, 0, 320, 200}, PictureBox{0, 0, 0, 0, 640, 480},
                                 PictureBox{0, 0, 0, 0, 200, 150}}) {
        SixelPicture picture;
        std::string sixel;
        picture.encode(frame, box, sixel);
        // Sixel data travels in a device control string, which starts with escape and P.
        ASSERT_EQ(sixel.rfind("\x1bP", 0), 0u);

        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int width = 0;
        int height = 0;
        int colours = 0;
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()),
                                                     static_cast<int>(sixel.size()), &pixels, &width, &height,
                                                     &palette, &colours, nullptr)));
        EXPECT_EQ(width, box.pixelWidth);
        EXPECT_EQ(height, box.pixelHeight);
        int wrong = 0;
        // Five wrong pixels end the comparison, so a broken picture does not flood the log.
        for (int y = 0; y < height && wrong < 5; ++y) {
            for (int x = 0; x < width && wrong < 5; ++x) {
                // Each pixel takes the source pixel that integer division gives: at 640 x 480, (5,
                // 7) comes from (2, 2).
                const Rgb want = frame.colourAt(x * 320 / width, y * 200 / height);
                // The decoder may number its colours differently from the frame, so the colours
                // are compared and not the indices.
                const unsigned char* got = palette + 3 * pixels[y * width + x];
                const bool close = std::abs(got[0] - widenDisplayComponent(want.red)) <= 2 && std::abs(got[1] - widenDisplayComponent(want.green)) <= 2 &&
                                   std::abs(got[2] - widenDisplayComponent(want.blue)) <= 2;
                if (!close) {
                    ++wrong;
                    ADD_FAILURE() << box.pixelWidth << "x" << box.pixelHeight << " pixel " << x << "," << y;
                }
            }
        }
        // The decoder allocated both buffers with malloc, as it was given no allocator of its own.
        std::free(pixels);
        std::free(palette);
    }
}

// The kitty picture read back as a terminal reads it: the chunks joined, the base64 decoded, the
// zlib stream inflated, every pixel in its entry's colour at the picture's own size, and the box
// that the terminal scales it to.
TEST(KittyPicture, EveryPixelComesBackInItsEntrysColourAtItsOwnSize) {
    // Rows of 300 indices, of which the picture uses 290. An encoder that took the width for the
    // row length would slip by ten pixels with each row.
    std::vector<std::uint8_t> indices(300 * 170);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((i * 31 + i / 300) & 255);
    // Full eight-bit components, so unlike in the sixel test the colours must come back exactly.
    Colours colours;
    for (int entry = 0; entry < 256; ++entry) {
        colours[entry] = {static_cast<std::uint8_t>(entry), static_cast<std::uint8_t>(255 - entry),
                          static_cast<std::uint8_t>(entry * 7)};
    }
    // A part of a wider image: 300 x 170 from the 10th column of rows of 320.
    const Picture picture{indices.data() + 10, 290, 170, 300, &colours};
    // The box is 340 pixels high and the picture 170. The stream must still carry 170 rows and
    // leave the stretching to the terminal.
    const PictureBox box{0, 0, 17, 29, 290, 340};
    auto encoder = drawingStyle(DrawingMode::Kitty).makeEncoder({"xterm-kitty", false, {"TERM=xterm-kitty"}});
    std::string out;
    encoder->encode(picture, box, out);

    std::string base64;
    std::string header;
    std::size_t at = 0;
    int chunks = 0;
    bool last = false;
    // A chunk is an opening, control keys, a semicolon, base64 and a terminator; m=0 marks the
    // last one. If no chunk has it, at reaches the end of the stream, the opening is not found and
    // the ASSERT stops the loop.
    while (!last) {
        ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << "chunk " << chunks;
        const std::size_t semicolon = out.find(';', at);
        const std::size_t end = out.find("\x1b\\", semicolon);
        ASSERT_NE(end, std::string::npos);
        const std::string control = out.substr(at + 3, semicolon - at - 3);
        // The keys that describe the picture come with the first chunk.
        if (chunks == 0) header = control;
        last = control.ends_with("m=0");
        // The kitty protocol allows at most 4096 bytes of base64 in a chunk.
        EXPECT_LE(end - semicolon - 1, 4096u) << "chunk " << chunks;
        base64 += out.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        ++chunks;
    }
    EXPECT_EQ(at, out.size()) << "nothing after the last chunk";
    for (const char* key : {"a=T", "z=-1", "f=24", "o=z", "s=290", "v=170", "c=29", "r=17"}) {
        // The commas on both sides make a key match whole, so s=290 is not found in s=2900.
        EXPECT_NE(("," + header + ",").find(std::string(",") + key + ","), std::string::npos) << key << " in " << header;
    }

    std::string packed;
    unsigned bits = 0;
    int held = 0;
    for (const char c : base64) {
        if (c == '=') break;
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Each digit adds six bits, and a byte leaves as soon as eight are held: over four digits
        // held goes 6, 4, 2, 0, giving three bytes. Bits already used drift out at the top of the
        // unsigned value and do no harm.
        bits = bits << 6 | static_cast<unsigned>(std::strchr(digits, c) - digits);
        held += 6;
        if (held >= 8) {
            held -= 8;
            packed += static_cast<char>((bits >> held) & 255);
        }
    }
    // The spare byte lets a stream that is one byte too long inflate anyway, so the size check
    // below reports it.
    std::vector<unsigned char> rgb(290 * 170 * 3 + 1);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::size_t size = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater, packed.data(), packed.size(), rgb.data(), rgb.size(), &size);
    // Released before the ASSERTs, which would leave the function early.
    libdeflate_free_decompressor(inflater);
    ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
    ASSERT_EQ(size, 290u * 170u * 3u);
    int wrong = 0;
    for (int y = 0; y < 170; ++y) {
        for (int x = 0; x < 290; ++x) {
            // The source is read from column 10 in rows of 300, while the decoded picture is
            // packed in rows of 290.
            const Rgb want = colours[indices[10 + x + 300 * y]];
            const unsigned char* got = &rgb[3 * (x + 290 * y)];
            if (got[0] != want.red || got[1] != want.green || got[2] != want.blue) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace s2draw::test
