#include "commands/ImportCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/EditFile.h"
#include "commands/Messages.h"
#include "commands/OutputChecks.h"
#include "commands/PictureInput.h"
#include "commands/SharedOptions.h"
#include "commands/StandardOutput.h"

namespace s2draw {

namespace {

constexpr std::string_view Name = "s2draw import";

struct Options {
    std::vector<std::string> files;  // [PICTURE] SCREENFILE
    std::string output;
    bool inPlace = false;
    bool force = false;
    std::optional<OutputKind> raw;
    bool allocate = false;
    bool palette = false;
    bool dryRun = false;
    bool quiet = false;
    bool json = false;
};

// "12 tiles changed, 768 pattern bytes written, 2 patterns allocated, 0 colours changed", and what
// the edit's kinds add to it.
std::string summaryLine(const EditSummary& summary, bool dryRun) {
    std::string line = counted(summary.tilesChanged, "tile", "tiles") + " changed, " +
                       counted(static_cast<long long>(summary.patternBytesWritten), "pattern byte", "pattern bytes") +
                       " written, " + counted(summary.patternsAllocated, "pattern", "patterns") + " allocated, " +
                       counted(summary.colorsChanged, "colour", "colours") + " changed";
    if (dryRun) line += "; a dry run: nothing written";
    return line + "\n";
}

}  // namespace

int runImportCommand(int argc, char** argv) {
    Options options;
    CLI::App app{"Puts an edited picture back into a screen file, changing only the bytes that it must.",
                 std::string(Name)};
    app.add_option("PICTURE", options.files,
                   "PICTURE: a 512 x 512 PNG (indexed, grayscale or RGB), or a RAW with --raw;\n"
                   "SCREENFILE: the screen file that the picture goes into")
        ->required()
        ->expected(2)
        ->type_name("");
    auto* output = addOutputOption(app, options.output, "Write the result to FILE (- for standard output)");
    app.add_flag("--in-place", options.inPlace, "Replace SCREENFILE with the result")->excludes(output);
    addForceFlag(app, options.force, "Replace an existing FILE of -o");
    addRawOption(app, options.raw);
    app.add_flag("--allocate", options.allocate,
                 "A tile whose pattern another tile reads gets a pattern of its\nown (an equal one of the file, or a new one at its end)");
    app.add_flag("--palette", options.palette, "An indexed picture's palette becomes the colour table");
    app.add_flag("--dry-run", options.dryRun, "Check and report; write nothing");
    addQuietFlag(app, options.quiet, "No summary");
    app.add_flag("--json", options.json, "The summary, or the refusal's problems, as one JSON object on standard output");
    app.footer("Exactly one of -o and --in-place (neither is needed with --dry-run).\n"
               "Exit status: 0 imported, 1 refused (every file is left as it was), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    if (!options.dryRun && options.output.empty() && !options.inPlace) return usageError(Name, "give -o FILE or --in-place");
    const std::string& pictureFile = options.files[0];
    const std::string& screenFile = options.files[1];
    if (auto twice = standardInputTakenTwice(options.files)) return usageError(Name, *twice);
    if (options.json && options.output == StandardStreamName) {
        return usageError(Name, "--json and -o - would both write to standard output");
    }
    if (options.inPlace && screenFile == StandardStreamName) {
        return usageError(Name, "--in-place replaces a file; standard input (-) is none (give -o)");
    }

    EditRequest request;
    request.allocate = options.allocate;
    request.pictureIsPalette = options.palette;
    InputPicture picture;
    if (auto failure = readPictureFile(pictureFile, options.raw, picture)) return reportFailure(*failure);
    request.picture = std::move(picture);

    // In place, the screen file is replaced only when it is a file; another output never takes
    // the place of an input. A dry run with an output named checks it as well.
    EditTarget target;
    target.screenFile = screenFile;
    target.output = options.output;
    target.inPlace = options.inPlace;
    target.force = options.force;
    target.dryRun = options.dryRun;
    target.inputs = {pictureFile};
    const EditOutcome outcome = editFile(request, target);
    switch (outcome.end) {
        case EditEnd::Failed: return reportFailure(outcome.failure);
        case EditEnd::Changed: return reportFailure(failureLine(screenFile, "changed while it was read; nothing is written"));
        case EditEnd::Refused: {
            std::string lines;
            for (const EditProblem& problem : outcome.problems) lines += failureLine(pictureFile, problem.reason);
            if (options.json && !writeToStandardOutput(refusalJson(outcome.problems) + "\n")) return 1;
            return reportFailure(lines);
        }
        case EditEnd::Done: break;
    }
    if (options.json) return writeToStandardOutput(summaryJson(outcome.summary) + "\n") ? 0 : 1;
    if (!options.quiet) std::fputs(summaryLine(outcome.summary, options.dryRun).c_str(), stderr);
    return 0;
}

}  // namespace s2draw
