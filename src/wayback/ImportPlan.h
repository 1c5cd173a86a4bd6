#pragma once
// An import, planned before anything is written: the indices that the picture asks for (through
// the colour rules), the tiles whose pixels change, the bytes that must change for them, the
// tiles that cannot change where they are (their pattern bytes are read by a tile that does not
// change alike, or lie on the header, the map or the colour table), and with allocate the patterns
// of their own that they get. Applying the plan to a copy of the file and reading the copy back
// through readPicture must give the picture; a plan with problems is never applied.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/InputPicture.h"
#include "format/ScreenPicture.h"

namespace s2draw {

struct ImportOptions {
    bool allocate = false;  // a tile that cannot change in place gets a pattern of its own
    bool palette = false;   // an indexed picture's palette becomes the colour table
};

// Bytes to put at a 0-based offset of the file; past its end the file grows, the gap zeros.
struct ByteWrite {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

struct ImportPlan {
    // Each reason a line of the refusal says after "s2draw: PICTURE: ". A plan with any is refused.
    std::vector<std::string> problems;

    // What the file must read as afterwards.
    std::unique_ptr<ScreenPicture> target = std::make_unique<ScreenPicture>();
    std::vector<ByteWrite> writes;  // patterns in place, allocated patterns, map words, colour words

    int tilesChanged = 0;
    std::size_t patternBytesWritten = 0;  // 64 for each pattern place written
    int patternsAllocated = 0;            // tiles given a pattern of their own
    int colorsChanged = 0;
};

// file must start with the signature. The plan does not touch file.
ImportPlan planImport(std::span<const std::uint8_t> file, const InputPicture& picture, ImportOptions options);

// The file with the plan's writes: every other byte as it was.
std::vector<std::uint8_t> applyImport(std::span<const std::uint8_t> file, const ImportPlan& plan);
// The same on the file's own bytes, for a caller that needs the original no more.
void applyImportTo(std::vector<std::uint8_t>& file, const ImportPlan& plan);
// Whether the plan's writes change any byte of file (or make it longer).
bool changesBytes(std::span<const std::uint8_t> file, const ImportPlan& plan);

// The tiles and colours of written that do not read back as the plan's target: empty when the
// import is right.
std::vector<std::string> readBackProblems(std::span<const std::uint8_t> written, const ImportPlan& plan);

// "tile C,R (pixels X,Y to X2,Y2)"
std::string tileName(int tile);

}  // namespace s2draw
