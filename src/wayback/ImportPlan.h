#pragma once
// Folder wayback/: the way back from a picture to a screen file, free of I/O: the change plan of an
// edit (a picture, a sheet, a map table, a palette file, the nearest colour), the pattern packing,
// the writing of a new screen file and the tile facts. It uses codecs/, image/ and format/; it
// returns structured problems, which commands/ words.
// An import, planned before anything is written, from the file's reading (format/ScreenReading:
// its areas, never the whole file): the indices that the picture asks for (through the colour
// rules), the tiles whose pixels change, the tiles that cannot change where they are (their
// pattern bytes are read by a tile that does not change alike, or the bytes that change lie on the
// header, the map or the colour table), the writes in place, and with allocate the patterns of
// their own that those tiles get. The plan's writes applied over the reading's areas and read back
// through the readers' own code must give the picture; a plan with problems is never applied.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "format/ScreenPicture.h"
#include "format/ScreenPlaces.h"
#include "format/ScreenReading.h"
#include "format/WrittenScreen.h"
#include "image/InputPicture.h"

namespace s2draw {

struct ImportOptions {
    bool allocate = false;  // a tile that cannot change in place gets a pattern of its own
    bool palette = false;   // an indexed picture's palette becomes the colour table
};

// Why a plan is refused, or why its result would not read back. commands/Messages words each kind.
struct ImportProblem {
    enum class Kind {
        PaletteWithoutOne,     // the palette is to become the table, and the picture has none
        ColorNotInTable,       // pixel: the picture's colour, which the table lacks
        ColorsNotInTable,      // count: the pixels in all whose colours the table lacks
        SharedPatternBytes,    // tile: its changed bytes are read by otherTile otherwise, or lie on area
        CannotChangeInPlace,   // count: the tiles refused so (the advice after them)
        DidNotFit,             // count: tiles whose pattern of their own would need a word past 65535
        SignatureLost,         // the written file would not start with the signature
        TileDoesNotReadBack,   // tile: the written file would not read as the target there
        ColorDoesNotReadBack,  // color: the written table would not hold the target's word
    };
    Kind kind = Kind::PaletteWithoutOne;
    int tile = -1;                   // row * 64 + column
    std::vector<MapEntry> words;     // the tile's map word
    int otherTile = -1;              // the tile that reads the bytes otherwise
    std::optional<ScreenArea> area;  // the area that the changed bytes lie on
    ByteSpan bytes;                  // the tile's pattern bytes in the file
    int color = -1;                  // a colour table index
    std::size_t pixel = 0;           // y * 512 + x
    Rgb pixelColor{};                // the picture's colour at pixel
    std::int64_t count = 0;
    bool operator==(const ImportProblem&) const = default;
};

struct ImportPlan {
    std::vector<ImportProblem> problems;  // a plan with any is refused (and holds no writes)

    // What the file must read as afterwards.
    std::unique_ptr<ScreenPicture> target = std::make_unique<ScreenPicture>();
    std::vector<ByteWrite> writes;  // colour words, patterns in place, allocated patterns, map words

    int tilesChanged = 0;
    std::size_t patternBytesWritten = 0;  // 64 for each pattern place written
    int patternsAllocated = 0;            // tiles given a pattern of their own
    int colorsChanged = 0;
};

// screen is a screen file's reading, file what is known of its bytes: at least screen's areas, and
// where allocate looks for a pattern that the file holds already, all that is known. The plan keeps
// no reference to either.
ImportPlan planImport(const ScreenReading& screen, const InputPicture& picture, ImportOptions options,
                      const ScreenSource& file);
inline ImportPlan planImport(const ScreenReading& screen, const InputPicture& picture, ImportOptions options) {
    return planImport(screen, picture, options, screen.areas);
}

// Whether the plan's writes change any byte of the file (or make it longer): the file of size
// bytes as file knows it (a reading's areas, or its bytes in memory).
bool changesBytes(const ScreenSource& file, std::uint64_t size, const ImportPlan& plan);
inline bool changesBytes(const ScreenReading& screen, const ImportPlan& plan) {
    return changesBytes(screen.areas, screen.size, plan);
}

// The plan's writes over the file, read back: the tiles (with their words as the written map has
// them) and colours that would not read as the plan's target; empty when the import is right.
std::vector<ImportProblem> readBackProblems(const ScreenSource& file, std::uint64_t size, const ImportPlan& plan);
inline std::vector<ImportProblem> readBackProblems(const ScreenReading& screen, const ImportPlan& plan) {
    return readBackProblems(screen.areas, screen.size, plan);
}

// The file's bytes with the plan's writes: every other byte as it was.
void applyImportTo(std::vector<std::uint8_t>& file, const ImportPlan& plan);
std::vector<std::uint8_t> applyImport(std::span<const std::uint8_t> file, const ImportPlan& plan);

}  // namespace s2draw
