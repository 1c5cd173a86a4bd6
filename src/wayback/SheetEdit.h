#pragma once
// A sheet of the distinct tiles (codecs/TileSheet) put back: each cell becomes the pattern of its
// map word, so a glyph painted once changes every tile that shows it. The sheet becomes the whole
// picture that it stands for (each tile the cell of its word), which then goes through the import
// plan as any picture does, its colour rules included.
//
// Neighbouring words share 32 bytes: word W's lower half is word W + 1's upper half. A sheet whose
// two cells want those bytes otherwise is refused, naming both words; cells edited alike are taken.
#include <cstdint>
#include <span>
#include <vector>

#include "format/ScreenFormat.h"
#include "image/InputPicture.h"

namespace s2draw {

struct SheetProblem {
    enum class What {
        Size,          // the sheet is not the size that the map's distinct words take
        HalvesDiffer,  // word's lower half and word + 1's upper half are not alike
    };
    What what = What::Size;
    // Size: the sheet's size, and the one that the map's words take at as many cells a row (at the
    // sheet's own count of cells a row when its width is a multiple of 8, else 16).
    int width = 0, height = 0;
    int wantedWidth = 0, wantedHeight = 0;
    int words = 0;  // the map's distinct words
    // HalvesDiffer: the lower of the two words
    MapEntry word = 0;
};

struct SheetPicture {
    InputPicture picture;  // 512 x 512, each tile its word's cell; whole when problems is empty
    std::vector<SheetProblem> problems;
};

// The picture that sheet gives the screen whose map this is. The sheet's cells a row are its width
// in cells.
SheetPicture pictureOfSheet(const InputPicture& sheet, std::span<const MapEntry, TileCount> map);

}  // namespace s2draw
