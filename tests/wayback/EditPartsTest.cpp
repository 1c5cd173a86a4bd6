// The pure parts of the new edits: the nearest colour and its ties, a palette that holds the table
// in another order, the writes of palette and map changes (only the words that change, runs
// joined, bit 15 kept), and the shared halves of a sheet's neighbouring words.
#include <gtest/gtest.h>

#include "wayback/MapEdit.h"
#include "wayback/NearestColor.h"
#include "wayback/PaletteEdit.h"
#include "wayback/SheetEdit.h"

namespace s2draw::test {
namespace {

// Words not given stay 0, which is black, so the short tables below hold black many times over.
// The list must not be longer than a ColorTable, since std::copy writes as many words as it is
// given.
ColorTable tableOfWords(std::initializer_list<ColorWord> words) {
    ColorTable table{};
    std::copy(words.begin(), words.end(), table.begin());
    return table;
}

TEST(NearestColor, TheLowestIndexAmongEqualDistancesAndFiveBitsFirst) {
    // Entries 1 and 2 are both 8 away from (4, 0, 0) in convert's colours: (0, 0, 0) and (8, 0, 0) ...
    const ColorTable table = tableOfWords({0x7FFF, 0x0000, 0x0001, 0x0001});
    const NearestColors colors(table);
    EXPECT_TRUE(colors.holds({15, 7, 0})) << "taken to 5 bits: (1, 0, 0)";
    EXPECT_EQ(colors.nearest({15, 7, 0}).index, 2) << "(8, 0, 0) exactly: the lower of the two that hold it";
    EXPECT_EQ(colors.nearest({15, 7, 0}).distance, 0);
    EXPECT_EQ(colors.nearest({20, 0, 0}).index, 2) << "(16, 0, 0): 8 from entry 2, 16 from entry 1";
    // 200 is 25 * 8 and loses nothing in 5 bits. Entry 0 is (248, 248, 248), 48 away in each
    // channel, and the distance is the sum of the squares, 6912; black would be 120000 away.
    const NearestEntry far = colors.nearest({200, 200, 200});
    EXPECT_EQ(far.index, 0);
    EXPECT_EQ(far.distance, 3 * 48 * 48);
}

TEST(PaletteEdit, APaletteOfTheTableInAnotherOrderIsToldApart) {
    const ColorTable table = tableOfWords({0x0000, 0x001F, 0x03E0, 0x7C00});
    auto shown = [&](std::initializer_list<int> order) {
        std::vector<Rgb> palette;
        for (const int index : order) palette.push_back(rawColor(table[static_cast<std::size_t>(index)]));
        return palette;
    };
    EXPECT_FALSE(holdsTableReordered(shown({0, 1, 2, 3}), table)) << "in order: the table itself";
    EXPECT_TRUE(holdsTableReordered(shown({0, 2, 1, 3}), table));
    EXPECT_TRUE(holdsTableReordered(shown({1, 0}), table)) << "the first entries, swapped";
    // Each colour here is in the table, yet 0x03E0 comes twice and 0x7C00 is missing: membership
    // is not enough, the counts must match too.
    EXPECT_FALSE(holdsTableReordered(shown({0, 1, 2, 2}), table)) << "another colour: a new table";
    std::vector<Rgb> full = shown({0, 1, 2, 3});
    full.resize(256, Rgb{});
    std::swap(full[1], full[200]);
    EXPECT_TRUE(holdsTableReordered(full, table)) << "a colour moved far, the rest of the table black as it is";
}

TEST(PaletteEdit, OnlyTheWordsThatChangeAreWrittenWithBit15Kept) {
    const ColorTable table = tableOfWords({0x0000, 0x801F, 0x03E0, 0x7C00});
    const std::vector<Rgb> colors{{0, 0, 0}, {0, 0, 248}, {0, 248, 0}, {248, 0, 0}};
    const PaletteChange change = paletteChange(table, colors, 1000);
    EXPECT_EQ(change.colorsChanged, 2);
    // 0x8000 from the old word 0x801F, joined with 31 << 10 for blue. Entry 3 had bit 15 clear, so
    // its red is plain 0x001F.
    EXPECT_EQ(change.table[1], 0xFC00) << "blue, bit 15 kept";
    EXPECT_EQ(change.table[3], 0x001F);
    ASSERT_EQ(change.writes.size(), 2u) << "entries 1 and 3 lie apart";
    // The table starts at 1000 with two bytes a word, high byte first: entry 1 is at 1000 + 2,
    // entry 3 at 1000 + 6. Entry 2 keeps its word and splits the run.
    EXPECT_EQ(change.writes[0].offset, 1002);
    EXPECT_EQ(change.writes[0].bytes, (std::vector<std::uint8_t>{0xFC, 0x00}));
    EXPECT_EQ(change.writes[1].offset, 1006);
    EXPECT_TRUE(paletteChange(table, std::vector<Rgb>{{0, 0, 0}, {255, 7, 7}}, 0).writes.empty())
        << "(255, 7, 7) is red in 5 bits: no change";
}

TEST(MapEdit, ARunOfChangedWordsIsOneWriteAndALaterWordWins) {
    MapWords map{};
    // Tiles 5 and 6 are neighbours and share a write; tile 6 is asked for twice and counts once.
    // Tile 9 asks for the 0 that the empty map holds, so three words change: 5, 6 and 100.
    const std::vector<TileWord> wanted{{5, 7}, {6, 8}, {6, 9}, {9, 0}, {100, 0xABCD}};
    const MapChange change = mapChange(map, wanted, 36);
    EXPECT_EQ(change.wordsChanged, 3) << "tile 9 keeps its word";
    EXPECT_EQ(change.words[6], 9);
    ASSERT_EQ(change.writes.size(), 2u);
    EXPECT_EQ(change.writes[0].offset, 36 + 10);
    EXPECT_EQ(change.writes[0].bytes, (std::vector<std::uint8_t>{0x00, 0x07, 0x00, 0x09}));
    EXPECT_EQ(change.writes[1].offset, 36 + 200);
    EXPECT_EQ(change.writes[1].bytes, (std::vector<std::uint8_t>{0xAB, 0xCD}));
}

TEST(SheetEdit, HalvesAreAlikeByTheIndexTheyAskFor) {
    MapWords map{};
    map[1] = 1;  // words 0 and 1: 0's lower half is 1's upper half
    InputPicture sheet;
    sheet.kind = PictureKind::Indexed;
    sheet.width = 16 * 8;
    sheet.height = 8;
    sheet.palette = {{0, 0, 0}, {7, 7, 7}, {248, 0, 0}};  // entries 0 and 1 are one colour in 5 bits
    sheet.values.assign(static_cast<std::size_t>(sheet.width * sheet.height), 0);
    // Row 6 of cell 0 meets row 2 of cell 1, where index 0 is. Both are black in 5 bits, as 7 >> 3
    // is 0, so the halves still agree.
    sheet.values[static_cast<std::size_t>(sheet.width * 6 + 2)] = 1;  // cell 0, row 6: another index, the same colour
    const SheetPicture alike = pictureOfSheet(sheet, map);
    EXPECT_TRUE(alike.problems.empty());
    EXPECT_EQ(alike.picture.values[6 * 512 + 2], 1) << "tile 0 shows cell 0";

    sheet.values[static_cast<std::size_t>(sheet.width * 6 + 2)] = 2;  // red: cell 1's upper half is black
    const SheetPicture differ = pictureOfSheet(sheet, map);
    ASSERT_EQ(differ.problems.size(), 1u);
    EXPECT_EQ(differ.problems[0].what, SheetProblem::What::HalvesDiffer);
    EXPECT_EQ(differ.problems[0].word, 0);

    // The red pixel stays where it was, as the width is unchanged, but the wrong height is the one
    // problem reported. Words 0 and 1 lie in a single row of 16 cells, hence the 8 wanted.
    sheet.height = 16;
    sheet.values.resize(static_cast<std::size_t>(sheet.width * sheet.height));
    const SheetPicture tall = pictureOfSheet(sheet, map);
    ASSERT_EQ(tall.problems.size(), 1u);
    EXPECT_EQ(tall.problems[0].what, SheetProblem::What::Size);
    EXPECT_EQ(tall.problems[0].wantedHeight, 8);
}

}  // namespace
}  // namespace s2draw::test
