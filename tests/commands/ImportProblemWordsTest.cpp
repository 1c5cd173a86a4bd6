// The words of import's problems: each kind of problem that the plan returns, as the line says it
// after "s2draw: PICTURE: ".
#include <gtest/gtest.h>

#include <string>

#include "commands/Messages.h"
#include "wayback/ImportPlan.h"

namespace s2draw::test {
namespace {

using Kind = ImportProblem::Kind;

// The default does nothing, for kinds whose words need no further field. A setter is a plain
// function pointer, so the lambdas passed here cannot capture; each sets just the fields its
// message uses, and the others stay as a new ImportProblem has them.
ImportProblem problem(Kind kind, void (*set)(ImportProblem&) = [](ImportProblem&) {}) {
    ImportProblem made;
    made.kind = kind;
    set(made);
    return made;
}

TEST(ImportProblemWords, EachKindIsWordedAsTheLineSaysIt) {
    // Pixels and tiles are numbered row by row, and the words give column, then row. Pixel 512 * 9
    // + 5 is 5,9. Tile 64 + 2 is 2,1; at 8 pixels a tile it covers 16,8 to 23,15, both corners
    // included. Tile 4095 is the last, 63,63. The four cases of shared bytes cover another tile,
    // the header, the map and the colour table. Counts of 1 stand beside larger ones because the
    // verb and pronoun change with the noun: "it is" against "they are", "its own" against "their
    // own".
    const std::pair<ImportProblem, std::string> cases[] = {
        {problem(Kind::PaletteWithoutOne), "--palette takes an indexed picture's palette, and this picture has none"},
        {problem(Kind::ColorNotInTable, [](ImportProblem& p) { p.pixel = 512 * 9 + 5; p.pixelColor = {0x12, 0x34, 0xF6}; }),
         "pixel 5,9: colour #1234F6 is not in the colour table"},
        {problem(Kind::ColorsNotInTable, [](ImportProblem& p) { p.count = 13; }),
         "13 pixels in all have colours that are not in the colour table"},
        {problem(Kind::SharedPatternBytes, [](ImportProblem& p) { p.tile = 64 + 2; p.otherTile = 4095; }),
         "tile 2,1 (pixels 16,8 to 23,15) shares pattern bytes with tile 63,63"},
        {problem(Kind::SharedPatternBytes, [](ImportProblem& p) { p.tile = 0; p.area = ScreenArea::Header; }),
         "tile 0,0 (pixels 0,0 to 7,7) shares pattern bytes with the header"},
        {problem(Kind::SharedPatternBytes, [](ImportProblem& p) { p.tile = 7; p.area = ScreenArea::Map; }),
         "tile 7,0 (pixels 56,0 to 63,7) shares pattern bytes with the map"},
        {problem(Kind::SharedPatternBytes, [](ImportProblem& p) { p.tile = 9; p.area = ScreenArea::Colors; }),
         "tile 9,0 (pixels 72,0 to 79,7) shares pattern bytes with the colour table"},
        {problem(Kind::CannotChangeInPlace, [](ImportProblem& p) { p.count = 1; }),
         "1 tile cannot change where it is; --allocate gives it a pattern of its own"},
        {problem(Kind::CannotChangeInPlace, [](ImportProblem& p) { p.count = 2; }),
         "2 tiles cannot change where they are; --allocate gives them patterns of their own"},
        {problem(Kind::DidNotFit, [](ImportProblem& p) { p.count = 1; }),
         "1 tile did not fit: a pattern of its own would need a map word past 65535"},
        {problem(Kind::DidNotFit, [](ImportProblem& p) { p.count = 3; }),
         "3 tiles did not fit: a pattern of their own would need a map word past 65535"},
        {problem(Kind::SignatureLost), "the written file would lose its signature"},
        {problem(Kind::TileDoesNotReadBack, [](ImportProblem& p) { p.tile = 4095; }),
         "tile 63,63 (pixels 504,504 to 511,511) would not read back as the picture has it"},
        {problem(Kind::ColorDoesNotReadBack, [](ImportProblem& p) { p.color = 200; }),
         "colour 200 would not read back as it should"},
    };
    // The whole text is compared, so a change to the wording, the punctuation or the capital hex
    // digits of a colour must be made in the table too. From here the name problem means the
    // table's entry and hides the function above.
    for (const auto& [problem, words] : cases) EXPECT_EQ(importProblemReason(problem), words);
}

}  // namespace
}  // namespace s2draw::test
