/*
 * Works out where a picture goes on the screen, in cells and in pixels. fitPicture finds the
 * largest 4:3 area in pixels, and centreBox turns a size in pixels into a centred box of cells,
 * rounding by the kind of mode.
 */
#include "display/PictureBox.h"

#include <algorithm>

#include "display/modes/DrawingStyle.h"

namespace s2draw {

CellPixels cellPixels(const ScreenGeometry& screen) {
    // One missing side discards both, so later divisions by the cell size do not meet a zero from
    // the terminal.
    if (screen.cellWidth <= 0 || screen.cellHeight <= 0) return {};
    return {screen.cellWidth, screen.cellHeight};
}

int rowsForPicture(const ScreenGeometry& screen, DrawingMode mode) {
    return std::max(1, drawingStyle(mode).image ? screen.rows - 1 : screen.rows);
}

PictureBox centreBox(long width, long height, int rowsFree, int columnsFree, CellPixels cell, DrawingMode mode) {
    PictureBox box;
    if (drawingStyle(mode).image) {
        box.pixelWidth = static_cast<int>(std::max(1L, width));
        box.pixelHeight = static_cast<int>(std::max(1L, height));
        // Rounds up so that the cells cover the whole image: 805 pixels in cells 10 wide take 81
        // columns.
        box.columns = std::min(columnsFree, static_cast<int>((width + cell.width - 1) / cell.width));
        box.rows = std::min(rowsFree, static_cast<int>((height + cell.height - 1) / cell.height));
    } else {
        // Symbols fill whole cells, so this rounds down and the pixel size follows from the cells:
        // 805 pixels become 80 columns, 800 pixels.
        box.columns = std::clamp(static_cast<int>(width / cell.width), 1, columnsFree);
        box.rows = std::clamp(static_cast<int>(height / cell.height), 1, rowsFree);
        box.pixelWidth = box.columns * cell.width;
        box.pixelHeight = box.rows * cell.height;
    }
    box.left = (columnsFree - box.columns) / 2;
    box.top = (rowsFree - box.rows) / 2;
    return box;
}

PictureBox fitPicture(const ScreenGeometry& screen, DrawingMode mode) {
    const CellPixels cell = cellPixels(screen);
    const int rowsFree = rowsForPicture(screen, mode);
    const int columnsFree = std::max(1, screen.columns);

    // The largest 4:3 area in whole cells (text) or whole pixels (images).
    const long widthFree = static_cast<long>(columnsFree) * cell.width;
    const long heightFree = static_cast<long>(rowsFree) * cell.height;
    // With 800 x 480 pixels free, the height allows 480 * 4 / 3 = 640, so the picture is 640 x
    // 480.
    const long width = std::min(widthFree, heightFree * 4 / 3);
    return centreBox(width, width * 3 / 4, rowsFree, columnsFree, cell, mode);
}

}  // namespace s2draw
