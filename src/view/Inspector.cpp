/*
 * Keeps a cursor as a tile column and row, and turns it into pixel ranges of the image to tell
 * what is in view, how far the view must shift and what is drawn over the picture. The layout
 * comes from the caller at each call and is not kept: keepInSight only hands back a new centre,
 * which shows once the caller has laid the view out again. Cursor and shading survive switching
 * off.
 */
#include "view/Inspector.h"

#include <algorithm>

#include "format/ScreenFormat.h"

namespace s2draw {

namespace {

// Where the cursor's tile starts within the image, in pixels.
int tileStart(int tile) { return tile * CellSize; }

// The start of view along one side, moved as little as it takes to hold [start, start + length).
double shiftFor(int shownStart, int shownLength, int start, int length) {
    // A range longer than the view can stick out at both ends: its start wins. For a view from 100
    // to 164 and a range from 160 to 172, the next line gives 172 - 164 = 8.
    if (start < shownStart) return start - shownStart;
    if (start + length > shownStart + shownLength) return (start + length) - (shownStart + shownLength);
    return 0;
}

}  // namespace

void Inspector::toggle(const ViewLayout& shown) {
    on_ = !on_;
    if (!on_) return;
    const bool inView = tileStart(column_) >= shown.sourceLeft &&
                        tileStart(column_) + CellSize <= shown.sourceLeft + shown.sourceWidth &&
                        tileStart(row_) >= shown.sourceTop &&
                        tileStart(row_) + CellSize <= shown.sourceTop + shown.sourceHeight;
    // placed_ counts as well: before the first placing the cursor is at tile 0, 0, which may
    // happen to be in view.
    if (inView && placed_) return;
    placed_ = true;
    column_ = std::clamp((shown.sourceLeft + shown.sourceWidth / 2) / CellSize, 0, MapTiles - 1);
    row_ = std::clamp((shown.sourceTop + shown.sourceHeight / 2) / CellSize, 0, MapTiles - 1);
}

bool Inspector::move(int columns, int rows) {
    // Each axis is clamped by itself, so a diagonal step at an edge still moves along the other
    // axis.
    const int column = std::clamp(column_ + columns, 0, MapTiles - 1);
    const int row = std::clamp(row_ + rows, 0, MapTiles - 1);
    if (column == column_ && row == row_) return false;
    column_ = column;
    row_ = row;
    return true;
}

bool Inspector::keepInSight(const ViewLayout& shown, bool image, double& centreX, double& centreY) const {
    // The tile with its frame, as far as the image reaches.
    const FrameSize frame = frameSizeFor(shown.box, shown.sourceWidth, shown.sourceHeight, image);
    // The margin is cut at the image's edges. Uncut, a tile at the border would ask for a shift
    // that the image cannot give, and keepInSight would report a move at every call.
    auto wanted = [](int tile, int margin, int& start, int& length) {
        start = std::max(0, tileStart(tile) - margin);
        length = std::min(ImageSide, tileStart(tile) + CellSize + margin) - start;
    };
    int left = 0, width = 0, top = 0, height = 0;
    wanted(column_, frame.width, left, width);
    wanted(row_, frame.height, top, height);
    const double dx = shiftFor(shown.sourceLeft, shown.sourceWidth, left, width);
    const double dy = shiftFor(shown.sourceTop, shown.sourceHeight, top, height);
    // Comparing doubles with 0 is exact here: both shifts come from whole pixels.
    if (dx == 0 && dy == 0) return false;
    // From the part shown, not from the centre asked for, which may lie beyond what the image allows.
    centreX = shown.sourceLeft + shown.sourceWidth / 2.0 + dx;
    centreY = shown.sourceTop + shown.sourceHeight / 2.0 + dy;
    return true;
}

void Inspector::nextShading() {
    switch (shading_) {
        case Shading::None: shading_ = Shading::Partners; return;
        case Shading::Partners: shading_ = Shading::Shared; return;
        case Shading::Shared: shading_ = Shading::None; return;
    }
}

std::vector<int> Inspector::shadedTiles(const TileSharing& tiles) const {
    switch (shading_) {
        case Shading::None: return {};
        case Shading::Partners: return tiles.partners(cursorTile());
        // Leaves the switch for the walk over the whole map below.
        case Shading::Shared: break;
    }
    std::vector<int> shared;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (tiles.shared(tile)) shared.push_back(tile);
    }
    return shared;
}

TileStatus Inspector::status(const TileSharing& tiles) const {
    const int tile = cursorTile();
    // The shaded count covers the whole map, not only the tiles in view as mark does.
    return TileStatus{.column = column_,
                      .row = row_,
                      .word = tiles.word(tile),
                      .patternOffset = tiles.patternOffset(tile),
                      .sharedWith = tiles.sharedWith(tile),
                      .overlaps = tiles.overlaps(tile),
                      .shading = shading_,
                      .shaded = static_cast<int>(shadedTiles(tiles).size())};
}

Picture Inspector::mark(const Picture& shown, const ViewLayout& layout, bool image, const TileSharing& tiles) {
    Marks marks;
    // Marks are placed relative to the part shown, so the layout must be the one that shown was
    // cut with.
    marks.framed = MarkRect{tileStart(column_) - layout.sourceLeft, tileStart(row_) - layout.sourceTop, CellSize,
                            CellSize};
    const FrameSize frame = frameSizeFor(layout.box, layout.sourceWidth, layout.sourceHeight, image);
    marks.frameWidth = frame.width;
    marks.frameHeight = frame.height;
    marks.originX = layout.sourceLeft;
    marks.originY = layout.sourceTop;
    // Only the tiles in view: the rest would be cut away.
    const int right = layout.sourceLeft + layout.sourceWidth;
    const int bottom = layout.sourceTop + layout.sourceHeight;
    for (const int tile : shadedTiles(tiles)) {
        // Undoes cursorTile's numbering, row * MapTiles + column.
        const int left = tileStart(tile % MapTiles);
        const int top = tileStart(tile / MapTiles);
        // Only tiles wholly outside are skipped. One cut by the left or top edge stays, with a
        // negative position.
        if (left + CellSize <= layout.sourceLeft || left >= right || top + CellSize <= layout.sourceTop || top >= bottom) {
            continue;
        }
        marks.stippled.push_back({left - layout.sourceLeft, top - layout.sourceTop, CellSize, CellSize});
    }
    return marked_.mark(shown, marks);
}

}  // namespace s2draw
