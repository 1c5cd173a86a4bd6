/*
 * Turns the values that describe an edit's problems and results into English text. Each function
 * builds a string from its arguments and returns it; none reads a file, prints or keeps state, so
 * the caller decides where the text goes and puts the name of the file before it. Reasons come
 * back without a line end, while the edit summary carries its own. Places and counts go through
 * small helpers, so that lines and plurals read alike throughout.
 */
#include "commands/EditMessages.h"

#include <cstdio>

#include "commands/EditFile.h"
#include "commands/Messages.h"

namespace s2draw {

namespace {

std::string at(int line, int column) { return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": "; }

}  // namespace

std::string paletteProblemReason(const PaletteProblem& problem) {
    using What = PaletteProblem::What;
    // A line number of 0 or less means that the problem has no place in the text, and the reason
    // then stands without one.
    const std::string where = problem.line > 0 ? at(problem.line, problem.column) : std::string();
    switch (problem.what) {
        // This case and NoColors are about the file as a whole and leave the place out even if one
        // is set.
        case What::UnknownKind:
            return "not a palette file (GIMP, JASC-PAL, hex text, or 768 or 772 bytes of ACT)";
        case What::BadVersion: return where + "a JASC-PAL file of another version than 0100";
        case What::BadCount: return where + "the count of colours is not 1 to 256";
        case What::BadComponent: return where + "not a colour component from 0 to 255";
        case What::MissingComponent: return where + "a colour needs three components";
        case What::ExtraText: return where + "text after the colour's three components";
        case What::BadHexColor: return where + "not a colour of six hexadecimal digits";
        case What::TooFewColors: return where + "the file ends before its count of colours";
        case What::TooManyColors: return where + "more than 256 colours";
        case What::NoColors: return "no colours in the file";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so that a
    // compiler's switch warning can point out a new What without a case.
    return {};
}

std::string mapCsvProblemReason(const MapCsvProblem& problem) {
    using What = MapCsvProblem::What;
    switch (problem.what) {
        case What::NotAWord: return at(problem.line, problem.column) + "not a map word (decimal, or hexadecimal after 0x)";
        case What::PastLargest: return at(problem.line, problem.column) + "a map word past 65535";
        case What::WordCount:
            return at(problem.line, problem.column) + counted(problem.count, "word", "words") + " in the line; a map line has 64";
        // The count here is of lines in the whole table, so no line and column lead it, unlike the
        // three cases above.
        case What::LineCount: return counted(problem.count, "line", "lines") + "; a map has 64 of 64 words";
    }
    return {};
}

std::string sheetProblemReason(const SheetProblem& problem) {
    // A pattern takes 64 bytes but successive map words start 32 bytes apart, so neighbours
    // overlap by half. Words 5 and 6 share the 32 bytes that are the lower half of 5 and the upper
    // half of 6; only the first word is stored, and the second is word + 1.
    if (problem.what == SheetProblem::What::HalvesDiffer) {
        return "words " + std::to_string(problem.word) + " and " + std::to_string(problem.word + 1) +
               " share 32 pattern bytes (the lower half of " + std::to_string(problem.word) + ", the upper half of " +
               std::to_string(problem.word + 1) + "), and their cells want them otherwise; edit both alike";
    }
    // Every other kind of problem is worded as a wrong sheet size, so a new What needs its own
    // branch before this line.
    return "the sheet is " + std::to_string(problem.width) + " x " + std::to_string(problem.height) +
           " pixels; the file's " + counted(problem.words, "distinct map word", "distinct map words") + " take " +
           std::to_string(problem.wantedWidth) + " x " + std::to_string(problem.wantedHeight);
}

std::string reorderedPaletteReason() {
    return "the picture's palette holds the colour table's colours in another order; with --palette every "
           "pattern would change. Without --palette the indices are kept and only the edited tiles change";
}

std::string changedSinceReadReason() { return "changed while it was read; nothing is written"; }

std::string twoPalettesReason() { return "--palette and --palette-file both give a colour table; give one"; }

std::string missingColorsWaysOn(bool indexedPicture) {
    std::string line = "--nearest takes the nearest colour of the table for each";
    line += indexedPicture ? "; --palette makes the picture's palette the colour table"
                           : "; an indexed picture with --palette brings its own colour table";
    return line;
}

std::string colorNotInPaletteFile(std::size_t pixel, Rgb color) {
    // Exactly "#", six digits and the terminating zero; a longer format needs a larger buffer.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color.red, color.green, color.blue);
    // The pixel is an index counted row by row, printed as column,row. With rows of 512, pixel
    // 1030 is 1030 % 512 = 6 and 1030 / 512 = 2, so "pixel 6,2".
    return "pixel " + std::to_string(pixel % ImageSide) + "," + std::to_string(pixel / ImageSide) + ": colour " + hex +
           " is not in the palette file";
}

std::string colorsNotInPaletteFile(std::size_t pixels) {
    return counted(static_cast<long long>(pixels), "pixel", "pixels") + " in all have colours that are not in the palette file";
}

std::string paletteFileWaysOn() { return "--nearest takes the nearest colour of the palette file for each"; }

std::string nearestWithoutPaletteFile() { return "--nearest finds colours in a palette file; give --palette-file"; }

// The kind is used twice, as a description and as the value to type after --raw, so it must be
// spelled as that option takes it.
std::string rawWithoutOptionReason(std::string_view kind) {
    return "not a PNG; its size is that of a " + std::string(kind) + " RAW of the dialogue (give --raw " +
           std::string(kind) + ")";
}

// At least one count has to be above zero, as the sentence takes its subject from them. 3 tiles
// and 1 colour give "3 tiles and 1 colour in all would not read back as asked"; a single tile
// drops the "in all".
std::string readBackReason(std::size_t tiles, std::size_t colors, const std::vector<AreaOverlap>& overlaps) {
    std::string line;
    if (tiles > 0) line = counted(static_cast<long long>(tiles), "tile", "tiles");
    if (colors > 0) line += (line.empty() ? "" : " and ") + counted(static_cast<long long>(colors), "colour", "colours");
    line += tiles + colors == 1 ? " would not read back as asked" : " in all would not read back as asked";
    for (std::size_t i = 0; i < overlaps.size(); ++i) {
        line += i == 0 ? ": " : ", and ";
        // Under an area, the patterns are those of the tiles named above.
        const ScreenArea under = overlaps[i].under;
        line += areaName(overlaps[i].lying);
        line += " lies over ";
        line += under == ScreenArea::Patterns ? std::string_view("the tiles' patterns") : areaName(under);
    }
    return line + "; nothing is written";
}

// The two flags say what the edit asked for, not what it found: with mapWords set, a count of 0 is
// still printed, so that the user sees that the map was considered.
std::string editSummaryLine(const EditSummary& summary, bool mapWords, bool nearest, bool dryRun) {
    std::string line = counted(summary.tilesChanged, "tile", "tiles") + " changed, " +
                       counted(static_cast<long long>(summary.patternBytesWritten), "pattern byte", "pattern bytes") +
                       " written, " + counted(summary.patternsAllocated, "pattern", "patterns") + " allocated, " +
                       counted(summary.colorsChanged, "colour", "colours") + " changed";
    if (mapWords) line += ", " + counted(summary.mapWordsChanged, "map word", "map words") + " changed";
    if (nearest) line += nearestSummary(summary.nearestPixels, summary.largestDistance);
    if (dryRun) line += "; a dry run: nothing written";
    return line + "\n";
}

std::string nearestSummary(int pixels, int largestDistance) {
    std::string text = ", " + counted(pixels, "pixel", "pixels") + " took a nearest colour";
    // With no pixels there is no distance to speak of, so the bracket is left out.
    if (pixels > 0) text += " (largest distance " + std::to_string(largestDistance) + ")";
    return text;
}

// plainBytes is the size for comparison, 64 bytes for each distinct tile: 283 tiles make 18112,
// against which 18016 shows 96 bytes saved. The line has no line end, unlike that of
// editSummaryLine.
std::string madeSummaryLine(std::size_t distinctTiles, std::size_t patternBytes, std::size_t plainBytes, int colors) {
    return counted(static_cast<long long>(distinctTiles), "distinct tile", "distinct tiles") + ", " +
           counted(static_cast<long long>(patternBytes), "pattern byte", "pattern bytes") + " (" +
           std::to_string(plainBytes) + " with one pattern per distinct tile), " + counted(colors, "colour", "colours");
}

}  // namespace s2draw
