#pragma once
// A picture with marks drawn into its pixels: a frame round one rectangle, and a stipple (every
// other pixel, as a checkerboard) over others. Drawn into the indices before a mode encodes them,
// the marks show in every drawing mode alike: sixel, kitty and the block symbols all draw indices
// through their colours.
//
// The marks take colour entries of their own, so that they can have colours that no pixel of the
// picture has: entries that the part shown does not use. Where it uses every one of the 256, the
// two nearest colours of the part shown come to share one entry, which frees the other, until
// enough are free: the least visible change that makes room.
//
// Each mark's colour is the corner of the colour cube (white, black, magenta, ...) farthest from
// every colour under it: the frame's from the colours round and inside the rectangle it frames and
// from the stipple's, the stipple's from the colours of what it covers.
#include <cstdint>
#include <optional>
#include <vector>

#include "display/Picture.h"
#include "display/PictureBox.h"

namespace s2draw {

struct MarkRect {
    int left = 0;  // in the picture's pixels
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const MarkRect&) const = default;
};

struct Marks {
    std::optional<MarkRect> framed;  // the frame lies round it, outside it
    int frameWidth = 1;              // of the frame's left and right sides, in the picture's pixels
    int frameHeight = 1;             // of its top and bottom sides
    std::vector<MarkRect> stippled;
    // Where the picture's pixel 0,0 lies in the whole image: the stipple keeps its phase when the
    // part shown moves.
    int originX = 0;
    int originY = 0;
};

struct FrameSize {
    int width = 1;
    int height = 1;
};

// A frame's sides in the picture's pixels, so that each covers at least what the mode can show of
// it in the box: 2 of the terminal's pixels for an image, a cell's width and half its height (a
// half block) for symbols.
FrameSize frameSizeFor(const PictureBox& box, int pictureWidth, int pictureHeight, bool image);

class MarkedPicture {
public:
    // The picture with the marks drawn in, pointing into this object: valid until the next call.
    Picture mark(const Picture& picture, const Marks& marks);

    // The colours that the marks were given by the last call.
    Rgb frameColour() const { return frameColour_; }
    Rgb stippleColour() const { return stippleColour_; }

private:
    std::vector<std::uint8_t> pixels_;
    Colours colours_{};
    Rgb frameColour_;
    Rgb stippleColour_;
};

}  // namespace s2draw
