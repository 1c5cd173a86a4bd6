#pragma once
// The colour table as a palette file gives it, and what a palette says of the table: a palette
// file's colours become the table's words (each component >> 3, bit 15 of every word kept), only
// the words that change written; and a picture's palette that holds the table's colours in another
// order, as some editors save one, is told apart from a palette meant as a new table.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/Color.h"
#include "image/InputPicture.h"
#include "wayback/ImportPlan.h"

namespace s2draw {

using ColorTable = std::array<ColorWord, ColorCount>;

struct PaletteChange {
    ColorTable table{};        // the table afterwards
    int colorsChanged = 0;
    std::vector<ByteWrite> writes;  // one for each run of words that change
};

// colors (at most 256, entries 0 ... size - 1; the rest stay) put into table, whose word 0 lies
// at the 0-based offset colorOffset.
PaletteChange paletteChange(std::span<const ColorWord, ColorCount> table, std::span<const Rgb> colors,
                            std::int64_t colorOffset);

// Whether palette holds the colours of the table's first entries, each as often, in another order:
// taken as the table it would give every pixel another index.
bool holdsTableReordered(std::span<const Rgb> palette, std::span<const ColorWord, ColorCount> table);

// The table that a palette file gives a made file: its colours, then 0 for the entries past them.
ColorTable tableOf(std::span<const Rgb> colors);

// The indices that a picture takes in a given table: a grayscale picture's values as they are, an
// indexed or RGB picture's colours each the lowest entry that holds its 5-bit components.
struct TableIndices {
    std::vector<std::uint8_t> indices;   // the picture's, row by row; whole when lacking is empty
    std::vector<std::size_t> lacking;    // the first pixels whose colours no entry holds, at most listedLacking
    std::size_t lackingCount = 0;        // how many pixels in all
};
TableIndices indicesInTable(const InputPicture& picture, std::span<const ColorWord, ColorCount> table,
                            std::size_t listedLacking);

}  // namespace s2draw
