// Where the viewer puts the image: fitted with square pixels above the status row, zoomed round the
// centre of view, the centre kept where the part shown stays within the image.
#include <gtest/gtest.h>

#include "view/ViewLayout.h"

namespace s2draw::test {
namespace {

TEST(ViewLayout, FittedSquareZoomedAndKeptWithinTheImage) {
    struct Case {
        const char* what;
        // Rows, columns, then a cell's width and height in pixels. With 0, 0 the expected boxes
        // count 10 x 20 per cell; with 9, 18 the 48 x 24 cells come to 432 x 432.
        ScreenGeometry screen;
        DrawingMode mode;
        int zoom;
        double centreX, centreY;
        // The box, then the source's left, top, width and height. At 2x the height is 512 / 2 =
        // 256 and the width follows the box's shape: 256 * 800 / 480 = 426.7, so 427; the left
        // edge, 256 - 213.5 = 42.5, is expected as 43.
        ViewLayout layout;
        // The centre after the call. At 8x the part shown is 107 x 64, so a centre of 600, 600
        // comes back as 512 - 53.5 = 458.5 and 512 - 32 = 480.
        double keptX, keptY;
    } cases[] = {
        {"fitted: 48 x 24 cells of 10 x 20 are square, above the status row", {25, 80, 0, 0},
         DrawingMode::SymbolsTrueColour, 1, 256, 256, {{0, 16, 24, 48, 480, 480}, 0, 0, 512, 512}, 256, 256},
        {"2x: the whole screen shows the middle", {25, 80, 0, 0}, DrawingMode::SymbolsTrueColour, 2, 256, 256,
         {{0, 0, 24, 80, 800, 480}, 43, 128, 427, 256}, 256, 256},
        {"8x at the corner: the centre moves in", {25, 80, 0, 0}, DrawingMode::Symbols256, 8, 0, 0,
         {{0, 0, 24, 80, 800, 480}, 0, 0, 107, 64}, 53.5, 32},
        {"8x past the far corner", {25, 80, 0, 0}, DrawingMode::Symbols256, 8, 600, 600,
         {{0, 0, 24, 80, 800, 480}, 405, 448, 107, 64}, 458.5, 480},
        {"sixel in the terminal's own pixels", {25, 80, 9, 18}, DrawingMode::Sixel, 1, 256, 256,
         {{0, 16, 24, 48, 432, 432}, 0, 0, 512, 512}, 256, 256},
        {"a wide, low terminal: the height decides", {10, 200, 0, 0}, DrawingMode::SymbolsTrueColour, 1, 256, 256,
         {{0, 91, 9, 18, 180, 180}, 0, 0, 512, 512}, 256, 256},
        {"a tall terminal: the width decides, centred in height", {61, 40, 10, 20}, DrawingMode::Kitty, 1, 256, 256,
         {{20, 0, 20, 40, 400, 400}, 0, 0, 512, 512}, 256, 256},
    };
    for (const Case& c : cases) {
        // layoutView moves the centre it is handed, so each case passes copies and keeps its own
        // start values.
        double x = c.centreX;
        double y = c.centreY;
        const ViewLayout layout = layoutView(c.screen, c.mode, c.zoom, x, y);
        const PictureBox& b = layout.box;
        EXPECT_EQ(layout, c.layout) << c.what << ": box " << b.top << "," << b.left << " " << b.rows << "x" << b.columns
                                    << " " << b.pixelWidth << "x" << b.pixelHeight << ", source " << layout.sourceLeft
                                    << "," << layout.sourceTop << " " << layout.sourceWidth << "x"
                                    << layout.sourceHeight;
        EXPECT_DOUBLE_EQ(x, c.keptX) << c.what;
        EXPECT_DOUBLE_EQ(y, c.keptY) << c.what;
    }
}

}  // namespace
}  // namespace s2draw::test
