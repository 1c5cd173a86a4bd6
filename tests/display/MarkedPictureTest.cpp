// Marks drawn into a picture's pixels: the frame round a rectangle (cut at the picture's edges),
// the stipple's checkerboard in the image's own phase, the entries the marks take (free ones, or
// one freed by the two nearest colours), their colours against what lies under them, and the
// frame's thickness for each kind of mode.
#include <gtest/gtest.h>

#include <vector>

#include "display/MarkedPicture.h"

namespace s2draw::test {
namespace {

constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};

struct Source {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    Colours colours{};
    Source(int w, int h, std::uint8_t fill) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    Picture picture() const { return {pixels.data(), width, height, width, &colours}; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Rgb shown(const Picture& picture, int x, int y) { return (*picture.colours)[picture.index(x, y)]; }

TEST(MarkedPicture, TheFrameLiesRoundTheRectangleOutsideItAndIsCutAtTheEdges) {
    struct Case {
        const char* what;
        MarkRect framed;
        int frameWidth, frameHeight;
    } cases[] = {
        {"in the middle, thin", {8, 8, 8, 8}, 1, 1},
        {"in the middle, wider than high", {8, 8, 8, 8}, 3, 2},
        {"at the top-left corner", {0, 0, 8, 8}, 2, 2},
        {"half past the right edge", {28, 12, 8, 8}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Source source(32, 24, 5);
        source.colours[5] = {0, 0, 96};
        for (int x = 0; x < 32; ++x) source.pixels[static_cast<std::size_t>(x)] = 6;  // another colour on row 0
        source.colours[6] = {96, 0, 0};
        Marks marks;
        marks.framed = c.framed;
        marks.frameWidth = c.frameWidth;
        marks.frameHeight = c.frameHeight;
        MarkedPicture marked;
        const Picture picture = marked.mark(source.picture(), marks);
        ASSERT_EQ(picture.width, 32);
        ASSERT_EQ(picture.height, 24);
        const Rgb frame = marked.frameColour();
        EXPECT_NE(frame, source.colours[5]);
        EXPECT_NE(frame, source.colours[6]);
        const MarkRect& r = c.framed;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
                const bool round = x >= r.left - c.frameWidth && x < r.left + r.width + c.frameWidth &&
                                   y >= r.top - c.frameHeight && y < r.top + r.height + c.frameHeight;
                if (round && !inside) {
                    EXPECT_EQ(shown(picture, x, y), frame) << x << "," << y;
                } else {
                    EXPECT_EQ(picture.index(x, y), source.at(x, y)) << x << "," << y << " keeps its index";
                }
            }
        }
        EXPECT_EQ(shown(source.picture(), 0, 0), source.colours[6]) << "the source itself is not drawn on";
    }
}

TEST(MarkedPicture, EachMarkTakesTheCornerColourFarthestFromWhatLiesUnderIt) {
    struct Case {
        const char* what;
        Rgb under;
        Rgb frame;
    } cases[] = {
        {"black", Black, White},
        {"white", White, Black},
        {"light grey", {200, 200, 200}, Black},
        {"yellow", {255, 255, 0}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Source source(16, 16, 0);
        source.colours[0] = c.under;
        Marks marks;
        marks.framed = MarkRect{4, 4, 8, 8};
        MarkedPicture marked;
        marked.mark(source.picture(), marks);
        EXPECT_EQ(marked.frameColour(), c.frame);
    }

    // A stippled area of black: the stipple white, so the frame round it is neither.
    Source source(16, 16, 0);
    Marks marks;
    marks.framed = MarkRect{4, 4, 4, 4};
    marks.stippled = {{0, 0, 16, 16}};
    MarkedPicture marked;
    const Picture picture = marked.mark(source.picture(), marks);
    EXPECT_EQ(marked.stippleColour(), White);
    EXPECT_NE(marked.frameColour(), White);
    EXPECT_NE(marked.frameColour(), Black);
    EXPECT_EQ(shown(picture, 3, 3), marked.frameColour());
}

TEST(MarkedPicture, TheStippleIsACheckerboardInTheImagesPhaseOverEachRectangle) {
    Source source(20, 10, 2);
    Marks marks;
    marks.stippled = {{0, 0, 4, 4}, {10, 5, 20, 20}};  // the second runs past the picture
    marks.originX = 3;  // pixel 0,0 is pixel 3,8 of the image
    marks.originY = 8;
    MarkedPicture marked;
    const Picture picture = marked.mark(source.picture(), marks);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool covered = (x < 4 && y < 4) || (x >= 10 && y >= 5);
            const bool stippled = covered && (x + 3 + y + 8) % 2 == 0;
            EXPECT_EQ(picture.index(x, y) != 2, stippled) << x << "," << y;
            if (stippled) {
                EXPECT_EQ(shown(picture, x, y), marked.stippleColour());
            }
        }
    }
}

TEST(MarkedPicture, WhereEveryEntryIsUsedTheTwoNearestColoursShareOne) {
    // Each of the 256 entries on one pixel, each a colour of its own but for 40 and 200, which are
    // the same: they share, and no pixel shows another colour than before.
    Source source(16, 16, 0);
    for (int i = 0; i < 256; ++i) {
        source.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        source.colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>((i * 7) % 256)};
    }
    source.colours[200] = source.colours[40];
    Marks marks;
    marks.framed = MarkRect{4, 4, 4, 4};
    MarkedPicture marked;
    const Picture picture = marked.mark(source.picture(), marks);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool frame = x >= 3 && x < 9 && y >= 3 && y < 9 && !(x >= 4 && x < 8 && y >= 4 && y < 8);
            if (frame) {
                EXPECT_EQ(shown(picture, x, y), marked.frameColour());
            } else {
                EXPECT_EQ(shown(picture, x, y), shown(source.picture(), x, y)) << x << "," << y;
            }
        }
    }
}

TEST(MarkedPicture, TheFrameIsThickEnoughForTheModeToShowIt) {
    struct Case {
        const char* what;
        PictureBox box;
        int pictureWidth, pictureHeight;
        bool image;
        int width, height;
    } cases[] = {
        // An image of 480 pixels for 512: 2 of its pixels are 2.13 of the picture's.
        {"image, fitted", {0, 16, 24, 48, 480, 480}, 512, 512, true, 3, 3},
        {"image, zoomed 8 times", {0, 0, 24, 80, 800, 480}, 107, 64, true, 1, 1},
        // Cells of 10 x 20: a cell's width and half its height.
        {"symbols, fitted", {0, 16, 24, 48, 480, 480}, 512, 512, false, 11, 11},
        {"symbols, zoomed 8 times", {0, 0, 24, 80, 800, 480}, 107, 64, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameSize size = frameSizeFor(c.box, c.pictureWidth, c.pictureHeight, c.image);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

}  // namespace
}  // namespace s2draw::test
