#include "studio/StudioApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "codecs/PngWriter.h"
#include "commands/EditFile.h"
#include "commands/ImportCommand.h"
#include "commands/InfoCommand.h"
#include "commands/Messages.h"
#include "commands/ScreenFileExport.h"
#include "commands/ScreenFileLoading.h"
#include "commands/TilesCommand.h"
#include "codecs/TileSheet.h"
#include "studio/StudioFile.h"

namespace s2draw {

namespace {

constexpr std::string_view Json = "application/json";

// {"problems":[{"reason":"..."}, ...]}
std::string problemsJson(const std::vector<std::string>& reasons) {
    nlohmann::json problems = nlohmann::json::array();
    for (const std::string& reason : reasons) problems.push_back({{"reason", reason}});
    return nlohmann::json{{"problems", std::move(problems)}}.dump();
}

// An answer of a file that cannot be read any more (gone, unreadable, no longer a screen file).
StudioAnswer unreadable(const StudioFile& file, const std::string& reason) {
    return {500, Json, problemsJson({quotedName(file.name()) + ": " + reason})};
}

// info's answers: `info --json`'s line, or `info --tiles`'s lines.
StudioAnswer told(StudioFile& file, InfoKind kind) {
    auto reading = std::make_unique<ScreenReading>();  // 256 KB and more: kept off the stack
    std::string out;
    const std::string problem = file.read([&](const std::string& name) {
        InfoText text = tellScreenFile(name, kind, *reading);
        out = std::move(text.out);
        return text.problem;
    });
    if (!problem.empty()) return unreadable(file, problem);
    return {200, kind == InfoKind::Tiles ? "application/x-ndjson" : Json, std::move(out)};
}

// The answers made from the file's picture and map words: the PNG that convert writes, the sheet
// that tiles writes, the picture's indices, its palette.
StudioAnswer fromPicture(StudioFile& file, std::string_view name) {
    auto reading = std::make_unique<ScreenReading>();  // 256 KB and more: kept off the stack
    const std::string problem = file.read([&](const std::string& path) { return loadScreen(path, *reading); });
    if (!problem.empty()) return unreadable(file, problem);
    const ScreenPicture& picture = *reading->picture;
    const auto palette = convertPalette(picture);
    if (name == "picture.png") {
        PngWriter writer;
        const auto png = writer.encode(picture.indices, palette);
        return {200, "image/png", std::string(png.begin(), png.end())};
    }
    if (name == "sheet.png") {
        const auto png = tileSheetPng(picture, reading->words, TileSheet::DefaultColumns);
        return {200, "image/png", std::string(png.begin(), png.end())};
    }
    if (name == "indices") {
        return {200, "application/octet-stream", std::string(picture.indices.begin(), picture.indices.end())};
    }
    nlohmann::json colors = nlohmann::json::array();
    for (const Rgb& color : palette) colors.push_back({color.red, color.green, color.blue});
    return {200, Json, colors.dump()};
}

// Whether a switch of the query is on: "1" is, empty or "0" is not; nothing for another value.
std::optional<bool> switchOf(std::string_view value) {
    if (value == "1") return true;
    if (value.empty() || value == "0") return false;
    return std::nullopt;
}

StudioAnswer badRequest(const std::string& reason) { return {400, Json, problemsJson({reason})}; }

std::optional<EditInput> inputOfKind(std::string_view kind) {
    if (kind.empty() || kind == "picture") return EditInput::Picture;
    if (kind == "tiles") return EditInput::Sheet;
    if (kind == "map") return EditInput::Map;
    if (kind == "palette") return EditInput::Palette;
    return std::nullopt;
}

// The name of the part that a problem is about, as a body of parts names it; empty for the file.
std::string_view partOf(EditInput input) {
    switch (input) {
        case EditInput::Picture: return "picture";
        case EditInput::Sheet: return "tiles";
        case EditInput::Map: return "map";
        case EditInput::Palette: return "palette";
        case EditInput::ScreenFile: break;
    }
    return {};
}

// A refusal of an edit of several parts: each problem also names its part ("part":"picture").
std::string refusalOfParts(const std::vector<EditProblem>& problems) {
    auto refusal = nlohmann::ordered_json::parse(refusalJson(problems));
    auto& listed = refusal["problems"];
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (const auto part = partOf(problems[i].input); !part.empty()) listed[i]["part"] = part;
    }
    return refusal.dump();
}

// The request's switches, or the reason why they cannot be read.
std::optional<std::string> readSwitches(const ImportQuery& query, EditRequest& request) {
    const auto allocate = switchOf(query.allocate);
    const auto nearest = switchOf(query.nearest);
    if (!allocate || !nearest) return "allocate and nearest are 1 or 0";
    request.allocate = *allocate;
    request.nearest = *nearest;
    return std::nullopt;
}

std::vector<std::string> readBody(EditInput input, std::string_view body, EditRequest& request) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    return readEditInput(input, bytes, request);
}

}  // namespace

std::optional<StudioAnswer> StudioApi::get(std::string_view name) {
    if (name == "info") return told(file_, InfoKind::Json);
    if (name == "tiles") return told(file_, InfoKind::Tiles);
    if (name == "picture.png" || name == "sheet.png" || name == "indices" || name == "palette") return fromPicture(file_, name);
    return std::nullopt;
}

StudioAnswer StudioApi::import(const ImportQuery& query, std::string_view body) {
    const auto input = inputOfKind(query.kind);
    if (!input) {
        return badRequest("kind is picture, tiles, map, palette or edit (a multipart/form-data body), not " +
                          quotedWord(query.kind));
    }
    EditRequest request;
    if (const auto reason = readSwitches(query, request)) return badRequest(*reason);
    if (const auto reasons = readBody(*input, body, request); !reasons.empty()) return {400, Json, problemsJson(reasons)};
    return save(request, false);
}

StudioAnswer StudioApi::import(const ImportQuery& query, const std::vector<ImportPart>& parts) {
    if (query.kind != "edit") return badRequest("a multipart/form-data body is sent with kind=edit");
    EditRequest request;
    if (const auto reason = readSwitches(query, request)) return badRequest(*reason);
    std::vector<std::string> reasons;
    std::vector<std::string_view> read;
    for (const ImportPart& part : parts) {
        const auto input = part.name.empty() ? std::nullopt : inputOfKind(part.name);
        if (!input) {
            reasons.push_back("a part is named picture, tiles, map or palette, not " + quotedWord(part.name));
        } else if (std::ranges::find(read, part.name) != read.end()) {
            reasons.push_back("the part " + part.name + " comes more than once");
        } else {
            read.push_back(part.name);
            for (const std::string& reason : readBody(*input, part.body, request)) reasons.push_back(part.name + ": " + reason);
        }
    }
    // One plan puts in the pixels of a picture or of a sheet: a picture holds what a sheet would.
    if (request.picture && request.sheet) reasons.push_back("the parts picture and tiles are not sent together");
    if (!reasons.empty()) return {400, Json, problemsJson(reasons)};
    return save(request, true);
}

StudioAnswer StudioApi::save(const EditRequest& request, bool namesParts) {
    const EditOutcome outcome = file_.save(request);
    switch (outcome.end) {
        case EditEnd::Done: return {200, Json, summaryJson(outcome.summary)};
        case EditEnd::Refused: return {409, Json, namesParts ? refusalOfParts(outcome.problems) : refusalJson(outcome.problems)};
        case EditEnd::Changed:
            return {409, Json,
                    nlohmann::json{{"changed", true},
                                   {"reason", quotedName(file_.name()) +
                                                  " changed on disk since the studio read it; nothing is written "
                                                  "(reload it to edit what is there now)"}}
                        .dump()};
        case EditEnd::Failed: break;
    }
    std::string_view line = outcome.failure;
    if (line.starts_with("s2draw: ")) line.remove_prefix(8);
    if (line.ends_with('\n')) line.remove_suffix(1);
    return {500, Json, problemsJson({std::string(line)})};
}

}  // namespace s2draw
