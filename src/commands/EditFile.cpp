#include "commands/EditFile.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "codecs/MapCsv.h"
#include "codecs/PaletteFile.h"
#include "codecs/PngReader.h"
#include "commands/EditMessages.h"
#include "commands/Messages.h"
#include "commands/OutputPath.h"
#include "commands/PictureInput.h"
#include "commands/ScreenFileLoading.h"
#include "format/MemorySource.h"
#include "format/ScreenFile.h"
#include "format/ScreenPicture.h"
#include "format/TileWalk.h"
#include "format/HeldBytes.h"
#include "format/WrittenScreen.h"
#include "platform/InputFile.h"
#include "wayback/ImportPlan.h"
#include "wayback/NearestColor.h"
#include "wayback/PaletteEdit.h"
#include "wayback/SheetEdit.h"

namespace s2draw {

namespace {

EditOutcome failed(std::string line) {
    EditOutcome outcome;
    outcome.end = EditEnd::Failed;
    outcome.failure = std::move(line);
    return outcome;
}

EditOutcome refused(std::vector<EditProblem> problems) {
    EditOutcome outcome;
    outcome.end = EditEnd::Refused;
    outcome.problems = std::move(problems);
    return outcome;
}

EditProblem problemOf(EditInput input, std::string reason) {
    EditProblem problem;
    problem.input = input;
    problem.reason = std::move(reason);
    return problem;
}

// What the file shows once its map has these words and its table these colours, each pattern read
// where the file has it now: what a map and palette edit must read back as. file must know the
// patterns of words that the map does not have.
std::unique_ptr<ScreenPicture> pictureWith(ScreenSource& file, const ScreenReading& screen, const MapWords& words,
                                           const ColorTable& colors) {
    auto picture = std::make_unique<ScreenPicture>(*screen.picture);
    if (words != screen.words) {
        ScreenFile reader(file);
        reader.readPlaces();
        for (int tile = 0; tile < TileCount; ++tile) {
            const MapEntry word = words[static_cast<std::size_t>(tile)];
            if (word == screen.words[static_cast<std::size_t>(tile)]) continue;  // its cell shows as it did
            const TilePattern pattern = reader.readPattern(word);
            placeTile(Tile{CellSize * (tile % MapTiles), CellSize * (tile / MapTiles), word, pattern}, *picture);
        }
    }
    picture->colors = colors;
    return picture;
}

EditProblem problemOf(EditInput input, const ImportProblem& found) {
    EditProblem problem = problemOf(input, importProblemReason(found));
    if (found.tile >= 0) problem.tile = {found.tile % MapTiles, found.tile / MapTiles};
    problem.words.assign(found.words.begin(), found.words.end());
    return problem;
}

// Which area of the file lies over which: a write to the upper one changes the other.
std::vector<AreaOverlap> areaOverlaps(const ScreenPlaces& places) {
    std::vector<AreaOverlap> overlaps;
    for (std::size_t lying = 1; lying < FixedAreas.size(); ++lying) {
        for (std::size_t under = 0; under < lying; ++under) {
            if (spanOf(FixedAreas[lying], places).overlaps(spanOf(FixedAreas[under], places))) {
                overlaps.push_back({FixedAreas[lying], FixedAreas[under]});
            }
        }
    }
    return overlaps;
}

// The tiles and colours of the file (size bytes as file knows them) with the plan's writes that do
// not read back as plan's target, at most MaxProblemLines of them, then the line that counts them
// and says why.
std::vector<EditProblem> readBackRefusal(const ScreenSource& file, std::uint64_t size, const ImportPlan& plan,
                                         const ScreenPlaces& places, EditInput input) {
    const std::vector<ImportProblem> found = readBackProblems(file, size, plan);
    std::vector<EditProblem> problems;
    if (found.empty()) return problems;
    std::size_t colors = 0;
    std::vector<AreaOverlap> overlaps = areaOverlaps(places);
    // A tile whose pattern the map or the colour table lies over changes with their words.
    for (const ImportProblem& each : found) {
        if (each.kind == ImportProblem::Kind::ColorDoesNotReadBack) ++colors;
        if (problems.size() < MaxProblemLines) problems.push_back(problemOf(input, each));
        if (each.kind != ImportProblem::Kind::TileDoesNotReadBack) continue;
        for (const auto& [area, span] : {std::pair{ScreenArea::Map, mapSpan(places)}, std::pair{ScreenArea::Colors, colorSpan(places)}}) {
            const AreaOverlap over{area, ScreenArea::Patterns};
            if (each.bytes.overlaps(span) && std::find(overlaps.begin(), overlaps.end(), over) == overlaps.end()) {
                overlaps.push_back(over);
            }
        }
    }
    problems.push_back(problemOf(input, readBackReason(found.size() - colors, colors, overlaps)));
    return problems;
}

// The plan's refusal as problems: the lines of its tiles at most MaxProblemLines, and its last line,
// which counts them; the ways on after the colours that the table lacks.
std::vector<EditProblem> planRefusal(const ImportPlan& plan, const InputPicture& picture, EditInput input) {
    std::vector<EditProblem> problems;
    const std::size_t count = plan.problems.size();
    bool colorsLacking = false;
    for (std::size_t i = 0; i < count; ++i) {
        const ImportProblem& each = plan.problems[i];
        using Kind = ImportProblem::Kind;
        if (each.kind == Kind::ColorNotInTable || each.kind == Kind::ColorsNotInTable) colorsLacking = true;
        if (i < MaxProblemLines || i + 1 == count) problems.push_back(problemOf(input, each));
    }
    if (colorsLacking) problems.push_back(problemOf(input, missingColorsWaysOn(picture.kind == PictureKind::Indexed)));
    return problems;
}

struct PlannedEdit {
    ImportPlan plan;
    EditSummary summary;
    std::vector<EditProblem> problems;
};

// The map words and the colour table first, then the pixels of the file as those leave it: one
// plan of every write, whose target is what the whole file must read back as.
// file is the screen file as screen read it, knowing at least its areas and the patterns of the
// map words that the edit gives.
PlannedEdit planEdit(ScreenSource& file, const ScreenReading& screen, const EditRequest& request) {
    PlannedEdit planned;
    ImportPlan& plan = planned.plan;
    ColorTable table = screen.picture->colors;
    MapWords words = screen.words;
    if (request.palette) {
        if (request.pictureIsPalette) {
            planned.problems.push_back(problemOf(EditInput::Palette, twoPalettesReason()));
            return planned;
        }
        PaletteChange change = paletteChange(table, *request.palette, colorSpan(screen.places).first);
        table = change.table;
        planned.summary.colorsChanged = change.colorsChanged;
        plan.writes = std::move(change.writes);
    }
    if (!request.mapWords.empty()) {
        MapChange change = mapChange(words, request.mapWords, mapSpan(screen.places).first);
        words = change.words;
        planned.summary.mapWordsChanged = change.wordsChanged;
        plan.writes.insert(plan.writes.end(), change.writes.begin(), change.writes.end());
    }
    // Alone, these writes are read back with the whole plan's; before the pixels are planned into
    // the file that they leave, that file must be what they meant. A picture or sheet alone needs no
    // such target: the pixels' plan makes its own.
    const bool pixelsFollow = request.picture || request.sheet;
    if (!pixelsFollow || !plan.writes.empty()) plan.target = pictureWith(file, screen, words, table);
    if (!pixelsFollow) return planned;
    const EditInput wordsInput = request.mapWords.empty() ? EditInput::Palette : EditInput::Map;
    if (!plan.writes.empty()) {
        planned.problems = readBackRefusal(file, screen.size, plan, screen.places, wordsInput);
        if (!planned.problems.empty()) return planned;
    }

    const EditInput input = request.sheet ? EditInput::Sheet : EditInput::Picture;
    InputPicture picture;
    if (request.sheet) {
        SheetPicture sheet = pictureOfSheet(*request.sheet, words);
        for (const SheetProblem& problem : sheet.problems) {
            if (planned.problems.size() == MaxProblemLines) break;
            EditProblem& told = planned.problems.emplace_back(problemOf(input, sheetProblemReason(problem)));
            if (problem.what == SheetProblem::What::HalvesDiffer) told.words = {problem.word, problem.word + 1};
        }
        if (!planned.problems.empty()) return planned;
        picture = std::move(sheet.picture);
    } else {
        picture = *request.picture;
    }
    if (request.pictureIsPalette && picture.kind == PictureKind::Indexed && holdsTableReordered(picture.palette, table)) {
        planned.problems.push_back(problemOf(input, reorderedPaletteReason()));
        return planned;
    }
    if (request.nearest && !request.pictureIsPalette) {
        const NearestTaken taken = takeNearestColors(picture, table);
        planned.summary.nearestPixels = taken.pixels;
        planned.summary.largestDistance = taken.largestDistance;
    }
    // The pixels are planned into the file as the map and palette writes leave it.
    std::unique_ptr<ScreenReading> staged;
    std::optional<WrittenScreen> written;
    if (!plan.writes.empty()) {
        written.emplace(file, screen.size);
        for (const ByteWrite& write : plan.writes) written->write(write);
        staged = std::make_unique<ScreenReading>();
        readScreen(*written, written->size(), *staged);
    }
    ImportPlan pixels = planImport(staged ? *staged : screen, picture,
                                   {.allocate = request.allocate, .palette = request.pictureIsPalette},
                                   written ? static_cast<const ScreenSource&>(*written) : file);
    if (!pixels.problems.empty()) {
        planned.problems = planRefusal(pixels, picture, input);
        return planned;
    }
    planned.summary.tilesChanged = pixels.tilesChanged;
    planned.summary.patternBytesWritten = pixels.patternBytesWritten;
    planned.summary.patternsAllocated = pixels.patternsAllocated;
    planned.summary.colorsChanged += pixels.colorsChanged;
    pixels.writes.insert(pixels.writes.begin(), plan.writes.begin(), plan.writes.end());
    plan = std::move(pixels);
    return planned;
}

// The file with the plan's writes, to the output: a copy that the file system makes, holes kept,
// where the file is a file and the output is not standard output; else the bytes in memory.
OutputResult writeResult(const OutputTarget& put, const std::string& inputName, InputFile& input,
                         std::vector<std::uint8_t>& file, const ImportPlan& plan) {
    if (file.empty() && put.name != StandardStreamName) {
        std::vector<FileWrite> writes;
        for (const ByteWrite& write : plan.writes) writes.push_back({static_cast<std::uint64_t>(write.offset), write.bytes});
        return writeEditedCopy(put, input.descriptor(), writes);
    }
    if (file.empty()) {
        if (const int error = readWholeFile(input, file)) return {.failure = failureLine(inputName, systemReason(error))};
    }
    applyImportTo(file, plan);
    return writeOutput(put, file);
}

// The patterns of the words that wanted gives the map and the reading does not hold, read from
// the file into known: a map edit reads no more of a file than its areas and those 64 bytes a word.
int holdNewPatterns(InputFile& file, const ScreenReading& screen, std::span<const TileWord> wanted, WrittenScreen& known) {
    std::vector<bool> held(std::size_t{1} << 16, false);
    for (const MapEntry word : screen.words) held[word] = true;
    for (const TileWord& tileWord : wanted) {
        if (held[tileWord.word]) continue;
        held[tileWord.word] = true;
        const ByteSpan pattern = screen.places.patternOf(tileWord.word);
        const auto size = static_cast<std::int64_t>(screen.size);
        if (pattern.first >= size) continue;  // past the end the bytes read as 0 already
        ByteWrite bytes{pattern.first, std::vector<std::uint8_t>(static_cast<std::size_t>(std::min(pattern.end, size) - pattern.first))};
        if (const int error = file.readAt(static_cast<std::uint64_t>(pattern.first), bytes.bytes)) return error;
        known.write(bytes);
    }
    return 0;
}

// The screen file as an edit reads it: under the lock that its replacement takes when it is
// replaced in place; by its areas and what the edit needs beyond them (the reach that allocate
// searches for an equal pattern, the patterns of new map words), or whole where it is a stream
// whose bytes go to the output or that cannot be gone back in.
class ScreenToEdit {
public:
    // The failure line, or empty when the file is read.
    std::string read(const EditRequest& request, const EditTarget& target);

    const ScreenReading& screen() const { return screen_; }
    ScreenSource& known() { return *known_; }
    FileLock* lock() { return lock_ ? &*lock_ : nullptr; }
    InputFile& file() { return *file_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }  // all of them where read whole, else none

private:
    std::optional<FileLock> lock_;
    std::optional<InputFile> file_;
    ScreenReading screen_;
    std::vector<std::uint8_t> bytes_;
    std::optional<MemorySource> memory_;
    std::vector<std::uint8_t> reach_;
    std::optional<HeldBytes> reached_;
    std::optional<WrittenScreen> withNewPatterns_;
    ScreenSource* known_ = nullptr;
};

std::string ScreenToEdit::read(const EditRequest& request, const EditTarget& target) {
    const std::string& name = target.screenFile;
    // In place, the file is read under the lock that its replacement takes, so that an edit made
    // meanwhile by another run is never lost: this one waits, and when the other has replaced the
    // file, this edit (made from what the file held before) would undo the other's and is refused;
    // a caller that asks stillAsRead (the studio) is told by its own question.
    if (target.inPlace && !target.dryRun) {
        lock_.emplace(name);
        if (lock_->error() != 0) return failureLine(name, systemReason(lock_->error()));
        if (lock_->replacedMeanwhile() && !target.stillAsRead) return failureLine(name, ReplacedWhileWaiting);
    }
    InputFile& file = file_.emplace(name);
    const bool whole = file.isStream() && (!target.dryRun || !request.mapWords.empty() || request.allocate);
    if (const std::string reason = loadScreenToEdit(file, whole, screen_, bytes_); !reason.empty()) {
        return failureLine(name, reason);
    }
    if (whole) {
        known_ = &memory_.emplace(bytes_);
        return {};
    }
    known_ = &screen_.areas;
    // allocate looks for an equal pattern in all that map words reach (about 2 MB).
    if (request.allocate) {
        if (const int error = readReach(file, screen_, reach_)) return failureLine(name, systemReason(error));
        known_ = &reached_.emplace(screen_.areas, screen_.places.patternOffset(0), reach_, screen_.size);
    }
    // Only with new map words is a written layer put over them: a read through it costs a look-up.
    if (!request.mapWords.empty()) {
        WrittenScreen& withNewPatterns = withNewPatterns_.emplace(*known_, screen_.size);
        if (const int error = holdNewPatterns(file, screen_, request.mapWords, withNewPatterns)) {
            return failureLine(name, systemReason(error));
        }
        known_ = &withNewPatterns;
    }
    return {};
}

}  // namespace

EditOutcome editFile(const EditRequest& request, const EditTarget& target) {
    const bool inPlace = target.inPlace;
    ScreenToEdit toEdit;
    if (const std::string failure = toEdit.read(request, target); !failure.empty()) return failed(failure);
    const ScreenReading& screen = toEdit.screen();
    ScreenSource& known = toEdit.known();
    if (target.stillAsRead && !target.stillAsRead()) {
        EditOutcome changed;
        changed.end = EditEnd::Changed;
        return changed;
    }

    const std::string& output = inPlace ? target.screenFile : target.output;
    std::vector<std::string> inputs = target.inputs;
    if (!inPlace) inputs.push_back(target.screenFile);
    const OutputTarget put{.name = output,
                           .replace = inPlace || target.force,
                           .force = target.force,
                           .holds = "a screen file",
                           .last = target.endsTheRun,
                           .lock = toEdit.lock()};
    if (!output.empty()) {
        if (auto refusal = outputRefusalLine(put, inputIdentities(inputs))) return failed(*refusal);
    }

    PlannedEdit planned = planEdit(known, screen, request);
    if (!planned.problems.empty()) return refused(std::move(planned.problems));
    // An unchanged file stays as it is, link, times and all: replacing it would change nothing.
    const bool changes = changesBytes(known, screen.size, planned.plan);
    const EditInput input = request.sheet     ? EditInput::Sheet
                            : request.picture ? EditInput::Picture
                            : request.mapWords.empty() ? EditInput::Palette
                                                       : EditInput::Map;
    if (auto problems = readBackRefusal(known, screen.size, planned.plan, screen.places, input); !problems.empty()) {
        return refused(std::move(problems));
    }

    EditOutcome outcome;
    outcome.summary = planned.summary;
    if (!target.dryRun && (changes || !inPlace)) {
        const OutputResult written = writeResult(put, target.screenFile, toEdit.file(), toEdit.bytes(), planned.plan);
        if (!written.written()) return failed(written.failure);
        outcome.summary.written = true;
    }
    return outcome;
}

std::vector<std::string> readEditInput(EditInput kind, std::span<const std::uint8_t> bytes, EditRequest& request,
                                       std::optional<RawKind> raw) {
    std::vector<std::string> reasons;
    switch (kind) {
        case EditInput::Picture: {
            InputPicture picture;
            if (std::string problem = readPictureBytes(bytes, raw, picture); !problem.empty()) {
                reasons.push_back(std::move(problem));
            } else {
                request.picture = std::move(picture);
            }
            break;
        }
        case EditInput::Sheet: {
            PictureReading reading = readPngOfAnySize(bytes);
            if (!reading.problem.empty()) {
                reasons.push_back(std::move(reading.problem));
            } else {
                request.sheet = std::move(reading.picture);
            }
            break;
        }
        case EditInput::Map: {
            const MapCsvReading reading = readMapCsv({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            for (std::size_t i = 0; i < reading.problems.size() && i < MaxProblemLines; ++i) {
                reasons.push_back(mapCsvProblemReason(reading.problems[i]));
            }
            if (!reasons.empty()) break;
            request.mapWords.clear();
            for (int tile = 0; tile < TileCount; ++tile) request.mapWords.push_back({tile, reading.words[static_cast<std::size_t>(tile)]});
            break;
        }
        case EditInput::Palette: {
            PaletteReading reading = readPaletteFile(bytes);
            if (reading.problem) {
                reasons.push_back(paletteProblemReason(*reading.problem));
            } else {
                request.palette = std::move(reading.colors);
            }
            break;
        }
        case EditInput::ScreenFile: break;
    }
    return reasons;
}

std::string summaryJson(const EditSummary& summary) {
    const nlohmann::ordered_json object = {
        {"tiles_changed", summary.tilesChanged},         {"pattern_bytes_written", summary.patternBytesWritten},
        {"patterns_allocated", summary.patternsAllocated}, {"colors_changed", summary.colorsChanged},
        {"map_words_changed", summary.mapWordsChanged},   {"nearest_pixels", summary.nearestPixels},
        {"largest_distance", summary.largestDistance},    {"written", summary.written}};
    return object.dump();
}

std::string refusalJson(const std::vector<EditProblem>& problems) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const EditProblem& problem : problems) {
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        if (problem.tile) item["tile"] = *problem.tile;
        if (!problem.words.empty()) item["words"] = problem.words;
        item["reason"] = problem.reason;
        list.push_back(std::move(item));
    }
    return nlohmann::ordered_json{{"refused", true}, {"problems", std::move(list)}}.dump();
}

}  // namespace s2draw
