#include "display/PictureBox.h"

#include <algorithm>

namespace s2draw {

PictureBox fitPicture(const ScreenGeometry& screen, DrawingMode mode) {
    const bool unknownCell = screen.cellWidth <= 0 || screen.cellHeight <= 0;
    const int cellWidth = unknownCell ? 10 : screen.cellWidth;
    const int cellHeight = unknownCell ? 20 : screen.cellHeight;
    const bool image = mode == DrawingMode::Sixel || mode == DrawingMode::Kitty;
    const int rowsFree = std::max(1, image ? screen.rows - 1 : screen.rows);
    const int columnsFree = std::max(1, screen.columns);

    // The largest 4:3 area in whole cells (symbols) or whole pixels (images).
    const long widthFree = static_cast<long>(columnsFree) * cellWidth;
    const long heightFree = static_cast<long>(rowsFree) * cellHeight;
    long width = std::min(widthFree, heightFree * 4 / 3);
    long height = width * 3 / 4;

    PictureBox box;
    if (image) {
        box.pixelWidth = static_cast<int>(std::max(1L, width));
        box.pixelHeight = static_cast<int>(std::max(1L, height));
        box.columns = std::min(columnsFree, static_cast<int>((width + cellWidth - 1) / cellWidth));
        box.rows = std::min(rowsFree, static_cast<int>((height + cellHeight - 1) / cellHeight));
    } else {
        box.columns = std::clamp(static_cast<int>(width / cellWidth), 1, columnsFree);
        box.rows = std::clamp(static_cast<int>(height / cellHeight), 1, rowsFree);
        box.pixelWidth = box.columns * cellWidth;
        box.pixelHeight = box.rows * cellHeight;
    }
    box.left = (columnsFree - box.columns) / 2;
    box.top = (rowsFree - box.rows) / 2;
    return box;
}

}  // namespace s2draw
