/*
 * Turns lists of colours into table words and finds a picture's colours in a table. Colours are
 * compared by their 5-bit components packed into one key, so bit 15 of a table word never decides
 * a match. paletteChange collects writes against an existing table, while tableOf builds one from
 * nothing.
 */
#include "wayback/PaletteEdit.h"

#include <algorithm>

#include "wayback/WordWrites.h"

namespace s2draw {

namespace {

int key(Rgb five) { return five.red << 10 | five.green << 5 | five.blue; }

}  // namespace

PaletteChange paletteChange(std::span<const ColorWord, ColorCount> table, std::span<const Rgb> colors,
                            std::int64_t colorOffset) {
    PaletteChange change;
    std::copy(table.begin(), table.end(), change.table.begin());
    const std::size_t count = std::min<std::size_t>(colors.size(), ColorCount);
    for (std::size_t index = 0; index < count; ++index) {
        const ColorWord old = table[index];
        // Bit 15 comes from the old word, so it alone never causes a write: black put over 0x8000
        // gives 0x8000 again and is skipped.
        const ColorWord word = colorWordOf(fiveBitColor(colors[index]), (old & 0x8000u) != 0);
        if (word == old) continue;
        change.table[index] = word;
        ++change.colorsChanged;
        appendWordWrite(change.writes, colorOffset + 2 * static_cast<std::int64_t>(index), word);
    }
    return change;
}

bool holdsTableReordered(std::span<const Rgb> palette, std::span<const ColorWord, ColorCount> table) {
    const std::size_t count = std::min<std::size_t>(palette.size(), ColorCount);
    std::vector<int> given, held;
    for (std::size_t index = 0; index < count; ++index) {
        given.push_back(key(fiveBitColor(palette[index])));
        held.push_back(key(colorComponents(table[index])));
    }
    // Equal sequences, two empty ones included, are no reordering. After sorting, repeats must
    // match in number too: keys 1, 1, 2 against 1, 2, 2 give false.
    if (given == held) return false;
    std::sort(given.begin(), given.end());
    std::sort(held.begin(), held.end());
    return given == held;
}

ColorTable tableOf(std::span<const Rgb> colors) {
    ColorTable table{};
    for (std::size_t index = 0; index < colors.size() && index < ColorCount; ++index) {
        table[index] = colorWordOf(fiveBitColor(colors[index]));
    }
    return table;
}

TableIndices indicesInTable(const InputPicture& picture, std::span<const ColorWord, ColorCount> table,
                            std::size_t listedLacking) {
    TableIndices result;
    if (picture.kind == PictureKind::Gray) {
        // The values are indices already, so the table is not consulted and nothing can be
        // lacking.
        result.indices = picture.values;
        return result;
    }
    std::vector<std::int16_t> lowest(std::size_t{1} << 15, -1);
    for (int index = ColorCount - 1; index >= 0; --index) {
        lowest[static_cast<std::size_t>(key(colorComponents(table[static_cast<std::size_t>(index)])))] =
            static_cast<std::int16_t>(index);
    }
    const std::size_t pixels = std::size_t(picture.width) * static_cast<std::size_t>(picture.height);
    result.indices.resize(pixels);
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        const int found = lowest[static_cast<std::size_t>(key(fiveBitColor(picture.colorAt(pixel))))];
        if (found >= 0) {
            result.indices[pixel] = static_cast<std::uint8_t>(found);
        } else if (result.lackingCount++ < listedLacking) {
            // The count goes on when the list is full: with listedLacking 2 and five such pixels,
            // two are listed and lackingCount is 5. Their indices stay 0 from the resize, which is
            // no match with entry 0.
            result.lacking.push_back(pixel);
        }
    }
    return result;
}

}  // namespace s2draw
