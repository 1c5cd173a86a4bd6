#pragma once
// The viewer's tile inspector: a cursor on one tile, drawn as a frame round it, that the arrows
// move tile by tile; what the status row tells of that tile (its map word, where its pattern lies,
// how many other tiles read its pattern bytes, which areas those bytes lie on); and, on request, a
// stipple over the tiles that share pattern bytes with it, or over every shared tile: an import
// could not change one of them alone.
#include <array>
#include <cstdint>
#include <vector>

#include "view/ViewLayout.h"
#include "view/ViewStatus.h"
#include "display/MarkedPicture.h"
#include "format/TileSharing.h"

namespace s2draw {

class Inspector {
public:
    bool on() const { return on_; }
    // Switched on, the cursor stays where it was if that tile is in view, else (and the first time)
    // goes to the tile in the middle of the view.
    void toggle(const ViewLayout& shown);
    // By whole tiles, within the map; false when it cannot move that way.
    bool move(int columns, int rows);
    // None, then the cursor's partners, then every shared tile, then none again.
    void nextShading();

    // Moves the centre of view as little as it takes to show the cursor's tile and its frame (image:
    // the mode draws images, not symbols); true when it moved.
    bool keepInSight(const ViewLayout& shown, bool image, double& centreX, double& centreY) const;

    // The cursor's tile, and how many tiles are shaded while they are.
    TileStatus status(const TileSharing& tiles) const;

    // The part shown with the cursor's frame (and the stipple over the shaded tiles) drawn in; valid
    // until the next call.
    Picture mark(const Picture& shown, const ViewLayout& layout, bool image, const TileSharing& tiles);

private:
    int cursorTile() const { return row_ * MapTiles + column_; }
    // The tiles that the shading covers, ascending.
    std::vector<int> shadedTiles(const TileSharing& tiles) const;

    bool on_ = false;
    Shading shading_ = Shading::None;
    bool placed_ = false;  // the cursor has been put on a tile
    int column_ = 0;
    int row_ = 0;
    MarkedPicture marked_;
};

}  // namespace s2draw
