/*
 * Turns an edited tile sheet back into a full picture, in three stages that each rely on the one
 * before. The size is checked first, so that every cell corner computed later lies inside the
 * sheet. Then cells of neighbouring words are compared where they share pattern bytes, and all
 * conflicts are gathered. The tiles are copied out of their cells only when no problem was found,
 * so the picture stays unfilled on refusal.
 */
#include "wayback/SheetEdit.h"

#include <algorithm>

#include "codecs/TileSheet.h"

namespace s2draw {

namespace {

constexpr int HalfRows = CellSize / 2;

// Where a cell's top-left pixel lies in the sheet, as a pixel index.
std::size_t cellCorner(const TileSheet& layout, std::size_t cell, int width) {
    // With 16 cells a row (width 128), cell 17 is column 1 of row 1, so its corner is 1 * 8 * 128
    // + 8 = 1032.
    const auto column = cell % static_cast<std::size_t>(layout.columns());
    const auto row = cell / static_cast<std::size_t>(layout.columns());
    return row * CellSize * static_cast<std::size_t>(width) + column * CellSize;
}

// Whether two pixels of the sheet ask for the same index: the same value of a grayscale picture,
// the same value or 5-bit colour of an indexed one, the same 5-bit colour of an RGB one.
bool alike(const InputPicture& sheet, std::size_t one, std::size_t other) {
    // Equal indices settle it at once. Unequal ones in an indexed sheet may still name the same
    // 5-bit colour, so they fall through to the colour test, while gray values are indices
    // themselves and must match.
    if (sheet.kind != PictureKind::Color && sheet.values[one] == sheet.values[other]) return true;
    if (sheet.kind == PictureKind::Gray) return false;
    return fiveBitColor(sheet.colorAt(one)) == fiveBitColor(sheet.colorAt(other));
}

// Both arguments are corner pixel indices from cellCorner, not cell numbers. Rows 4 to 7 of the
// first cell are held against rows 0 to 3 of the second.
bool halvesAlike(const InputPicture& sheet, std::size_t lowerCell, std::size_t upperCell) {
    const auto width = static_cast<std::size_t>(sheet.width);
    for (int row = 0; row < HalfRows; ++row) {
        for (int x = 0; x < CellSize; ++x) {
            const std::size_t bottom = lowerCell + (row + HalfRows) * width + x;
            const std::size_t top = upperCell + row * width + x;
            if (!alike(sheet, bottom, top)) return false;
        }
    }
    return true;
}

}  // namespace

SheetPicture pictureOfSheet(const InputPicture& sheet, std::span<const MapEntry, TileCount> map) {
    SheetPicture result;
    const bool whole = sheet.width > 0 && sheet.width % CellSize == 0;
    // A width that is no whole number of cells still needs a layout, so that the refusal can name
    // the wanted size.
    const TileSheet layout(map, whole ? sheet.width / CellSize : TileSheet::DefaultColumns);
    if (!whole || sheet.height != layout.height()) {
        SheetProblem& size = result.problems.emplace_back();
        size.width = sheet.width;
        size.height = sheet.height;
        size.wantedWidth = layout.width();
        size.wantedHeight = layout.height();
        size.words = static_cast<int>(layout.words().size());
        return result;
    }
    const std::vector<MapEntry>& words = layout.words();
    for (std::size_t cell = 0; cell + 1 < words.size(); ++cell) {
        // Only adjacent cells are compared, so this relies on the layout placing word W + 1 right
        // after word W.
        if (words[cell + 1] != words[cell] + 1) continue;
        if (halvesAlike(sheet, cellCorner(layout, cell, sheet.width), cellCorner(layout, cell + 1, sheet.width))) continue;
        SheetProblem& halves = result.problems.emplace_back();
        halves.what = SheetProblem::What::HalvesDiffer;
        halves.word = words[cell];
    }
    if (!result.problems.empty()) return result;

    InputPicture& picture = result.picture;
    picture.kind = sheet.kind;
    picture.palette = sheet.palette;
    const bool colors = sheet.kind == PictureKind::Color;
    if (colors) {
        picture.colors.resize(std::size_t{ImageSide} * ImageSide);
    } else {
        picture.values.resize(std::size_t{ImageSide} * ImageSide);
    }
    for (int tile = 0; tile < TileCount; ++tile) {
        // The layout was built from this same map, so cellOf finds a cell for each of its words.
        const std::size_t from = cellCorner(layout, *layout.cellOf(map[static_cast<std::size_t>(tile)]), sheet.width);
        // Tile 65 is column 1 of map row 1: 8 * (1 * 512 + 1) = 4104, which is pixel 8 of row 8.
        const std::size_t to = std::size_t{CellSize} * (static_cast<std::size_t>(tile / MapTiles) * ImageSide + tile % MapTiles);
        for (int row = 0; row < CellSize; ++row) {
            const std::size_t source = from + static_cast<std::size_t>(row) * static_cast<std::size_t>(sheet.width);
            const std::size_t target = to + static_cast<std::size_t>(row) * ImageSide;
            if (colors) {
                std::copy_n(sheet.colors.begin() + static_cast<std::ptrdiff_t>(source), CellSize,
                            picture.colors.begin() + static_cast<std::ptrdiff_t>(target));
            } else {
                std::copy_n(sheet.values.begin() + static_cast<std::ptrdiff_t>(source), CellSize,
                            picture.values.begin() + static_cast<std::ptrdiff_t>(target));
            }
        }
    }
    return result;
}

}  // namespace s2draw
