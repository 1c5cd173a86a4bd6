#pragma once
// One edit of a screen file, whole: a picture, a sheet of the distinct tiles, map words and a
// palette, any of them together, put into the file through the one import plan (wayback/), so that
// only the bytes that must change do, an unchanged input leaves the file byte for byte as it was,
// and a refusal writes nothing. import, text and the studio all edit through editFile: what they
// say of an edit is the same, and the studio's page shows the very problems that import prints.
//
// The edit reads the screen file, plans, reads the planned file back through the reading of
// convert, and writes the result through a temporary file that takes the name only when whole.
// The file is read under the output's lock when it is replaced in place, so that two edits of one
// file never lose one of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/RawFile.h"
#include "format/ScreenFormat.h"
#include "image/Color.h"
#include "image/InputPicture.h"
#include "wayback/MapEdit.h"

namespace s2draw {

// What the edit asks for, every part optional; they are applied as one plan, in this order: the
// colour table (palette), the map words, then the pixels (picture or sheet) of the file as the new
// map and table read it.
struct EditRequest {
    std::optional<InputPicture> picture;  // 512 x 512, as import's PICTURE
    std::optional<InputPicture> sheet;    // the distinct words' cells, as the tiles command writes them
    std::vector<TileWord> mapWords;       // the words that the tiles are to have (a map CSV gives all 4,096)
    std::optional<std::vector<Rgb>> palette;  // 8-bit colours of a palette file: entries 0 ... size-1

    bool allocate = false;        // a tile that cannot change in place gets a pattern of its own
    bool pictureIsPalette = false;  // an indexed picture's palette becomes the colour table
    bool nearest = false;         // a colour that the table lacks takes its nearest entry
};

// Which input a problem is about: the command names that file in its line.
enum class EditInput { Picture, Sheet, Map, Palette, ScreenFile };

// A reason why the edit is refused (or why it failed), worded as import prints it after
// "s2draw: NAME: ", with the tile and words that it is about, for a page to point at.
struct EditProblem {
    EditInput input = EditInput::Picture;
    std::optional<std::array<int, 2>> tile;  // column, row
    std::vector<int> words;                  // map words, ascending
    std::string reason;
};

struct EditSummary {
    int tilesChanged = 0;
    std::size_t patternBytesWritten = 0;  // 64 for each pattern place written
    int patternsAllocated = 0;            // tiles given a pattern of their own
    int colorsChanged = 0;
    int mapWordsChanged = 0;              // words of the map written, allocations not counted
    int nearestPixels = 0;                // pixels that took a nearest colour
    int largestDistance = 0;              // the largest squared distance among them (8-bit components)
    bool written = false;                 // a file was written (not on a dry run, nor in place unchanged)
};

enum class EditEnd {
    Done,      // summary holds; the file is written (or, dry run, would be)
    Refused,   // problems say why; no file is touched
    Failed,    // a file could not be read or written, or the output may not be: failure says why
    Changed,   // stillAsRead said the file changed since it was read; nothing is written
};

struct EditOutcome {
    EditEnd end = EditEnd::Done;
    EditSummary summary;
    std::vector<EditProblem> problems;  // Refused
    std::string failure;                // Failed: the line "s2draw: NAME: reason" and its line end
};

// Where the result goes.
struct EditTarget {
    std::string screenFile;  // the file edited
    std::string output;      // the result's name, or empty
    bool inPlace = false;    // the result replaces screenFile (output is then empty)
    bool force = false;      // output may replace an existing file
    bool dryRun = false;     // check everything (a named output too), write nothing
    std::vector<std::string> inputs;  // the other files that the run read: an output never replaces one
    // Asked under the lock, before the file is read: false when the file is no longer what the
    // caller last read (the studio's page then offers to reload). Empty: not asked.
    std::function<bool()> stillAsRead;
    // The run ends after this edit (a command): once the result has its name, a termination signal
    // is ignored. false for a caller that goes on (the studio serves on after a save).
    bool endsTheRun = true;
};

EditOutcome editFile(const EditRequest& request, const EditTarget& target);

// One input's bytes read into request as its kind says: a picture (a PNG, or with raw a RAW of the
// dialogue's layouts), a sheet (a PNG of the sheet's size), a map (its CSV table) or a palette (a
// palette file of any kind that palette files come in). The reasons why it cannot be, worded as
// import says them after "s2draw: NAME: " (a map table's at most 10); empty when it is read. The
// studio reads its bodies through it.
std::vector<std::string> readEditInput(EditInput kind, std::span<const std::uint8_t> bytes, EditRequest& request,
                                       std::optional<RawKind> raw = std::nullopt);

// The summary as one JSON object, as `import --json` prints it and the studio answers it:
// {"tiles_changed":1,"pattern_bytes_written":64,"patterns_allocated":0,"colors_changed":0,
//  "map_words_changed":0,"nearest_pixels":0,"largest_distance":0,"written":true}
std::string summaryJson(const EditSummary& summary);
// A refusal as one JSON object: {"refused":true,"problems":[{"tile":[C,R],"words":[W],"reason":"..."}]},
// "tile" and "words" only where a problem has them.
std::string refusalJson(const std::vector<EditProblem>& problems);

}  // namespace s2draw
