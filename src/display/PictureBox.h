#pragma once
// Where on the terminal the picture goes: the largest box of the surface's 4:3 shape that fits,
// centred.
#include "display/modes/DrawingMode.h"

namespace s2draw {

struct ScreenGeometry {
    int rows = 25;
    int columns = 80;
    int cellWidth = 0;   // pixels of one character cell; 0 when the terminal does not say
    int cellHeight = 0;
    bool operator==(const ScreenGeometry&) const = default;
};

struct PictureBox {
    int top = 0;  // the first row and column, counted from 0
    int left = 0;
    int rows = 0;  // character cells covered
    int columns = 0;
    int pixelWidth = 0;  // the picture's size in the terminal's pixels
    int pixelHeight = 0;
    bool operator==(const PictureBox&) const = default;
};

// The cell's size in pixels; 10 x 20 when the terminal does not tell it.
struct CellPixels {
    int width = 10;
    int height = 20;
};
CellPixels cellPixels(const ScreenGeometry& screen);

// The rows that a picture of this mode may cover: an image (sixel, kitty) keeps off the last row,
// so that the terminal never scrolls when the cursor passes it.
int rowsForPicture(const ScreenGeometry& screen, DrawingMode mode);

// A picture of width x height of the terminal's pixels, centred in rowsFree x columnsFree cells:
// an image keeps its pixels, text is whole cells (at least one) within the space.
PictureBox centreBox(long width, long height, int rowsFree, int columnsFree, CellPixels cell, DrawingMode mode);

// Cells are taken as 10 x 20 pixels when the terminal does not tell their size.
PictureBox fitPicture(const ScreenGeometry& screen, DrawingMode mode);

}  // namespace s2draw
