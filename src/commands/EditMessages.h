#pragma once
// The words of an edit's problems and summary, for import and make on the terminal and for the
// studio's page alike: what the pure code of the way back returns as values (wayback/SheetEdit,
// the palette and map files' readings) put into the lines that follow "s2draw: NAME: ". The
// option names that lead on (--allocate, --palette, --nearest, --raw) appear here and in the
// commands, never in the code below them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/MapCsv.h"
#include "codecs/PaletteFile.h"
#include "format/ScreenPlaces.h"
#include "image/Color.h"
#include "wayback/SheetEdit.h"

namespace s2draw {

// A refusal shows at most this many lines of tiles or pixels, then how many there are in all.
inline constexpr std::size_t MaxProblemLines = 10;

std::string paletteProblemReason(const PaletteProblem& problem);
std::string mapCsvProblemReason(const MapCsvProblem& problem);
std::string sheetProblemReason(const SheetProblem& problem);

// An indexed picture whose palette holds the table's colours in another order, given with --palette.
std::string reorderedPaletteReason();
// The screen file changed between the caller's reading and the edit's: nothing is written.
std::string changedSinceReadReason();
// --palette and a palette file at once.
std::string twoPalettesReason();
// The line after the pixels whose colours the table lacks: the ways on.
std::string missingColorsWaysOn(bool indexedPicture);
// make with a palette file: a pixel whose colour the file lacks, the count of them all, the way on.
std::string colorNotInPaletteFile(std::size_t pixel, Rgb color);
std::string colorsNotInPaletteFile(std::size_t pixels);
std::string paletteFileWaysOn();
// --nearest without a table to find the nearest colours in.
std::string nearestWithoutPaletteFile();

// A file that is no PNG, whose size is that of a RAW kind ("gray" or "rgb"): the way on.
std::string rawWithoutOptionReason(std::string_view kind);

// The line that ends a refusal of tiles and colours that would not read back, and why: which area
// of the file lies over which, as its places have them ("the map lies over the header").
struct AreaOverlap {
    ScreenArea lying;  // the area written
    ScreenArea under;  // the area that it changes (Patterns: those of the tiles named)
    bool operator==(const AreaOverlap&) const = default;
};
std::string readBackReason(std::size_t tiles, std::size_t colors, const std::vector<AreaOverlap>& overlaps);

// The summary that import prints: "12 tiles changed, 768 pattern bytes written, 2 patterns
// allocated, 0 colours changed", then the map words and the nearest colours where the edit has
// them, and "; a dry run: nothing written" for a dry run.
struct EditSummary;
std::string editSummaryLine(const EditSummary& summary, bool mapWords, bool nearest, bool dryRun);
// ", 3 pixels took a nearest colour (largest distance 2560)", as both summaries end with --nearest.
std::string nearestSummary(int pixels, int largestDistance);

// The summary that make prints: "283 distinct tiles, 18016 pattern bytes (18112 with one pattern
// per distinct tile), 256 colours".
std::string madeSummaryLine(std::size_t distinctTiles, std::size_t patternBytes, std::size_t plainBytes, int colors);

}  // namespace s2draw
