#pragma once
// Where the viewer puts the 512 x 512 image: fitted to the terminal with square pixels above the
// status row and centred, or zoomed to 2, 4 or 8 times that size, of which the part round the
// centre of view is shown (as much of it as the screen holds). Pure arithmetic, so that every
// zoom and pan can be tried without a terminal.
#include "display/modes/DrawingMode.h"
#include "display/PictureBox.h"

namespace s2draw {

struct ViewLayout {
    PictureBox box;      // on the screen
    int sourceLeft = 0;  // the part of the image shown in it
    int sourceTop = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    bool operator==(const ViewLayout&) const = default;
};

constexpr int MaxZoom = 8;

// zoom: 1, 2, 4 or 8. centreX, centreY: the image point wanted in the middle, moved where needed
// so that the part shown stays within the image.
ViewLayout layoutView(const ScreenGeometry& screen, DrawingMode mode, int zoom, double& centreX, double& centreY);

}  // namespace s2draw
