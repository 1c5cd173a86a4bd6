/*
 * Works in screen pixels first, then in image pixels: the free area gives the size of the whole
 * zoomed picture, the box takes what fits of it, and the box's share of the picture gives the part
 * of the image shown. The centres are corrected in place, so the caller's next pan starts from a
 * point that can be reached.
 */
#include "view/ViewLayout.h"

#include <algorithm>
#include <cmath>

#include "format/ScreenFormat.h"

namespace s2draw {

namespace {

// The part of one side shown, and where it starts, for a centre kept within the image.
int shownSide(long shownPixels, long picturePixels) {
    // Rounded to the nearest: 800 of 1600 pixels give (409600 + 800) / 1600 = 256.
    const long side = (static_cast<long>(ImageSide) * shownPixels + picturePixels / 2) / picturePixels;
    return static_cast<int>(std::clamp(side, 1L, static_cast<long>(ImageSide)));
}

int startOf(int side, double& centre) {
    const double half = side / 2.0;
    // A side of 256 keeps the centre within 128 to 384: a centre of 100 becomes 128, and the start
    // 0.
    centre = std::clamp(centre, half, ImageSide - half);
    return std::clamp(static_cast<int>(std::lround(centre - half)), 0, ImageSide - side);
}

}  // namespace

ViewLayout layoutView(const ScreenGeometry& screen, DrawingMode mode, int zoom, double& centreX, double& centreY) {
    const CellPixels cell = cellPixels(screen);
    // The last row is the status row, for every mode.
    const int rowsFree = std::max(1, screen.rows - 1);
    const int columnsFree = std::max(1, screen.columns);
    const long widthFree = static_cast<long>(columnsFree) * cell.width;
    const long heightFree = static_cast<long>(rowsFree) * cell.height;
    // At least 1, as shownSide divides by the picture's size.
    const long fitted = std::max(1L, std::min(widthFree, heightFree));
    const long picture = fitted * std::clamp(zoom, 1, MaxZoom);

    ViewLayout layout;
    layout.box = centreBox(std::min(widthFree, picture), std::min(heightFree, picture), rowsFree, columnsFree, cell,
                           mode);
    layout.sourceWidth = shownSide(layout.box.pixelWidth, picture);
    layout.sourceHeight = shownSide(layout.box.pixelHeight, picture);
    layout.sourceLeft = startOf(layout.sourceWidth, centreX);
    layout.sourceTop = startOf(layout.sourceHeight, centreY);
    return layout;
}

}  // namespace s2draw
