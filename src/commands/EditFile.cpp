#include "commands/EditFile.h"

#include <nlohmann/json.hpp>

#include "commands/Messages.h"
#include "commands/OutputPath.h"
#include "commands/ScreenFileLoading.h"
#include "format/MemorySource.h"
#include "format/ScreenFile.h"
#include "wayback/ImportPlan.h"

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

std::vector<EditProblem> problemsOf(const std::vector<std::string>& reasons, EditInput input) {
    std::vector<EditProblem> problems;
    for (const std::string& reason : reasons) {
        EditProblem& problem = problems.emplace_back();
        problem.input = input;
        problem.reason = reason;
    }
    return problems;
}

}  // namespace

EditOutcome editFile(const EditRequest& request, const EditTarget& target) {
    const bool inPlace = target.inPlace;
    std::vector<std::uint8_t> file;
    if (auto failure = readWholeFile(target.screenFile, file)) return failed(*failure);
    {
        MemorySource source(file);
        ScreenFile screen(source);
        if (!screen.checkSignature()) return failed(failureLine(target.screenFile, NotScreenFile));
    }
    if (target.stillAsRead && !target.stillAsRead()) {
        EditOutcome changed;
        changed.end = EditEnd::Changed;
        return changed;
    }

    const std::string& output = inPlace ? target.screenFile : target.output;
    std::vector<std::string> inputs = target.inputs;
    if (!inPlace) inputs.push_back(target.screenFile);
    const OutputTarget put{.name = output, .replace = inPlace || target.force, .force = target.force, .holds = "a screen file"};
    if (!output.empty()) {
        if (auto refusal = outputRefusalLine(put, inputIdentities(inputs))) return failed(*refusal);
    }

    const InputPicture& picture = *request.picture;
    const ImportPlan plan = planImport(file, picture, {request.allocate, request.pictureIsPalette});
    if (!plan.problems.empty()) return refused(problemsOf(plan.problems, EditInput::Picture));
    // An unchanged file stays as it is, link, times and all: replacing it would change nothing.
    const bool changes = changesBytes(file, plan);
    applyImportTo(file, plan);
    if (auto problems = readBackProblems(file, plan); !problems.empty()) {
        return refused(problemsOf(problems, EditInput::Picture));
    }

    EditOutcome outcome;
    outcome.summary.tilesChanged = plan.tilesChanged;
    outcome.summary.patternBytesWritten = plan.patternBytesWritten;
    outcome.summary.patternsAllocated = plan.patternsAllocated;
    outcome.summary.colorsChanged = plan.colorsChanged;
    if (!target.dryRun && (changes || !inPlace)) {
        if (const OutputResult written = writeOutput(put, file); !written.written()) return failed(written.failure);
        outcome.summary.written = true;
    }
    return outcome;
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
