#include "studio/StudioApi.h"

#include <nlohmann/json.hpp>

#include <memory>

#include "codecs/PngReader.h"
#include "codecs/PngWriter.h"
#include "commands/ConvertCommand.h"
#include "commands/EditFile.h"
#include "commands/InfoCommand.h"
#include "commands/Messages.h"
#include "commands/ScreenFileLoading.h"
#include "commands/ScreenFileBytes.h"
#include "studio/StudioFile.h"
#include "wayback/ScreenFacts.h"

namespace s2draw {

namespace {

constexpr std::string_view Json = "application/json";

// {"problems":[{"reason":"..."}]}
std::string problemJson(std::string_view reason) {
    return nlohmann::json{{"problems", {{{"reason", reason}}}}}.dump();
}

// An answer of a file that cannot be read any more (gone, unreadable, no longer a screen file).
StudioAnswer unreadable(const StudioFile& file, const std::string& reason) {
    return {500, Json, problemJson(quotedName(file.name()) + ": " + reason)};
}

struct Picture {
    ScreenAreas areas;
    ScreenPicture picture;
};

StudioAnswer info(StudioFile& file) {
    auto reading = std::make_unique<ScreenReading>();
    std::string line;
    const std::string problem = file.read([&](const std::string& name) {
        const ScreenFileBytes read = readScreenFile(name, *reading);
        if (read.error != 0) return systemReason(read.error);
        line = infoJsonLine(name, read.screenFile ? screenFacts(*reading) : otherFileFacts(read.size));
        return std::string();
    });
    if (!problem.empty()) return unreadable(file, problem);
    return {200, Json, std::move(line)};
}

// The answers made from the file's picture: the PNG that convert writes, its indices, its palette.
StudioAnswer fromPicture(StudioFile& file, std::string_view name) {
    auto read = std::make_unique<Picture>();  // 256 KB and more: kept off the stack
    const std::string problem =
        file.read([&](const std::string& path) { return loadScreenPicture(path, read->areas, read->picture); });
    if (!problem.empty()) return unreadable(file, problem);
    const auto palette = pngPalette(read->picture);
    if (name == "picture.png") {
        PngWriter writer;
        const auto png = writer.encode(read->picture.indices, palette);
        return {200, "image/png", std::string(png.begin(), png.end())};
    }
    if (name == "indices") {
        const auto& indices = read->picture.indices;
        return {200, "application/octet-stream", std::string(indices.begin(), indices.end())};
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

StudioAnswer badRequest(std::string_view reason) { return {400, Json, problemJson(reason)}; }

// The body as the edit's input of its kind, or the reason why it cannot be read.
std::string readBody(std::string_view kind, std::string_view body, EditRequest& request) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    if (kind == "picture" || kind == "tiles") {
        PictureReading reading = readPng(bytes);
        if (!reading.problem.empty()) return reading.problem;
        (kind == "picture" ? request.picture : request.sheet) = std::move(reading.picture);
        return {};
    }
    return "the studio does not take a " + std::string(kind) + " yet";
}

}  // namespace

std::optional<StudioAnswer> StudioApi::get(std::string_view name) {
    if (name == "info") return info(file_);
    if (name == "picture.png" || name == "indices" || name == "palette") return fromPicture(file_, name);
    return std::nullopt;
}

StudioAnswer StudioApi::import(const ImportQuery& query, std::string_view body) {
    const std::string_view kind = query.kind.empty() ? "picture" : query.kind;
    if (kind != "picture" && kind != "tiles" && kind != "map" && kind != "palette") {
        return badRequest("kind is picture, tiles, map or palette, not " + quotedWord(kind));
    }
    const auto allocate = switchOf(query.allocate);
    const auto nearest = switchOf(query.nearest);
    if (!allocate || !nearest) return badRequest("allocate and nearest are 1 or 0");

    EditRequest request;
    request.allocate = *allocate;
    request.nearest = *nearest;
    if (const std::string problem = readBody(kind, body, request); !problem.empty()) return badRequest(problem);

    const EditOutcome outcome = file_.save(request);
    switch (outcome.end) {
        case EditEnd::Done: return {200, Json, summaryJson(outcome.summary)};
        case EditEnd::Refused: return {409, Json, refusalJson(outcome.problems)};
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
    return {500, Json, problemJson(line)};
}

}  // namespace s2draw
