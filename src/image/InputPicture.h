#pragma once
// A 512 x 512 picture given to import or make, as its file gave it: colour indices (an indexed PNG,
// with its palette), values that are indices themselves (a grayscale PNG, a gray RAW), or 8-bit
// colours (an RGB or RGBA PNG, an RGB RAW). How the values become a screen file's indices is the
// import plan's business and make's; reading only says what the file holds.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/Color.h"

namespace s2draw {

enum class PictureKind {
    Indexed,  // values are palette indices, palette holds the PLTE colours (1 to 256)
    Gray,     // values are the indices themselves
    Color,    // colors holds each pixel's 8-bit colour
};

struct InputPicture {
    PictureKind kind = PictureKind::Gray;
    int width = ImageSide;  // a screen's picture; a sheet of tiles has its own size
    int height = ImageSide;
    std::vector<std::uint8_t> values;  // Indexed and Gray: width * height, row-major
    std::vector<Rgb> colors;           // Color: width * height, row-major
    std::vector<Rgb> palette;          // Indexed only

    // The pixel's colour where the picture has one (Indexed within the palette, Color).
    Rgb colorAt(std::size_t pixel) const {
        if (kind == PictureKind::Color) return colors[pixel];
        return palette[values[pixel]];
    }
};

// A reading that failed says why, in words that follow "s2draw: NAME: ".
struct PictureReading {
    InputPicture picture;
    std::string problem;  // empty when the picture is there
};

}  // namespace s2draw
