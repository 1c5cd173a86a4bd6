/*
 * Runs one import from the command line to the exit status. The options are parsed and
 * contradictory combinations turned away before any file is opened; then the inputs are read into
 * an edit request, and editFile does the edit itself, including the reading of the screen file.
 * What it returns is put into text or JSON here. The lone positional argument has to be sorted out
 * before the checks, since they rely on knowing whether a picture was given.
 */
#include "commands/ImportCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/EditFile.h"
#include "commands/EditMessages.h"
#include "commands/Messages.h"
#include "commands/OutputChecks.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "commands/StandardOutput.h"
#include "platform/HeapTuning.h"

namespace s2draw {

namespace {

constexpr std::string_view Name = "s2draw import";

// The parser writes into these members through references. An empty string, or an empty raw, means
// that the option was not given, and the checks below test for just that.
struct Options {
    std::string picture;
    std::string screenFile;
    std::string sheet;
    std::string map;
    std::string paletteFile;
    std::string output;
    bool inPlace = false;
    bool force = false;
    std::optional<RawKind> raw;
    bool allocate = false;
    // The flag --palette, which takes no file name; it ends up as pictureIsPalette in the request.
    // The file of --palette-file is paletteFile.
    bool palette = false;
    bool nearest = false;
    bool dryRun = false;
    bool quiet = false;
    bool json = false;
};

// Each input named on the command line, read into the request; the failure lines of the first that
// cannot be.
std::string readInputs(const Options& options, const std::string& pictureFile, EditRequest& request) {
    // The order here decides which input is reported when several are bad, since reading stops at
    // the first.
    const std::pair<EditInput, const std::string*> inputs[] = {{EditInput::Picture, &pictureFile},
                                                              {EditInput::Sheet, &options.sheet},
                                                              {EditInput::Map, &options.map},
                                                              {EditInput::Palette, &options.paletteFile}};
    std::vector<std::uint8_t> bytes;
    for (const auto& [kind, name] : inputs) {
        if (name->empty()) continue;
        // This failure is returned as it stands, while the reasons of readEditInput below are bare
        // and need failureLine to put the name before them.
        if (auto failure = readWholeFile(*name, bytes)) return *failure;
        std::string lines;
        // All the reasons for one file are gathered before giving up, so a map table with three
        // bad words gives three lines at once.
        for (const std::string& reason : readEditInput(kind, bytes, request, options.raw)) lines += failureLine(*name, reason);
        if (!lines.empty()) return lines;
    }
    return {};
}

}  // namespace

int runImportCommand(int argc, char** argv) {
    keepLargeAllocationsInTheHeap();
    Options options;
    CLI::App app{"Puts an edit back into a screen file (a picture, a sheet of its distinct tiles, its map or\n"
                 "its colours), changing only the bytes that it must.",
                 std::string(Name)};
    // Both positionals are optional to the parser, so that one alone is taken for SCREENFILE.
    app.add_option("PICTURE", options.picture,
                   "A 512 x 512 PNG (indexed, grayscale or RGB), or a RAW with --raw")
        ->type_name("");
    app.add_option("SCREENFILE", options.screenFile, "The screen file that the edit goes into")->type_name("");
    app.add_option("--tiles", options.sheet, "A sheet of the file's distinct tiles (as `s2draw tiles` writes it):\neach cell becomes the pattern of its map word")
        ->type_name("SHEET");
    app.add_option("--map", options.map, "The map words from a table of 64 lines of 64 words")->type_name("MAP.csv");
    app.add_option("--palette-file", options.paletteFile, "The colour table from a palette file (gpl, pal, act, hex)")
        ->type_name("FILE");
    auto* output = addOutputOption(app, options.output, "Write the result to FILE (- for standard output)");
    // The parser itself rejects -o together with --in-place; the case of neither is checked
    // further down, because a dry run allows it.
    app.add_flag("--in-place", options.inPlace, "Replace SCREENFILE with the result")->excludes(output);
    addForceFlag(app, options.force, "Replace an existing FILE of -o");
    addRawOption(app, options.raw);
    app.add_flag("--allocate", options.allocate,
                 "A tile whose pattern another tile reads gets a pattern of its\nown (an equal one of the file, or a new one at its end)");
    app.add_flag("--palette", options.palette, "An indexed picture's palette becomes the colour table");
    app.add_flag("--nearest", options.nearest, "A colour that the table lacks takes the nearest entry's");
    app.add_flag("--dry-run", options.dryRun, "Check and report; write nothing");
    addQuietFlag(app, options.quiet, "No summary");
    app.add_flag("--json", options.json, "The summary, or the refusal's problems, as one JSON object on standard output");
    app.footer("Exactly one of -o and --in-place (neither is needed with --dry-run). PICTURE and --tiles\n"
               "exclude each other; without either, --map or --palette-file is the edit.\n"
               "Exit status: 0 imported, 1 refused (every file is left as it was), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    // The parser fills PICTURE first. With `import --map m.csv screen`, "screen" lands in picture
    // and screenFile is empty, so the two trade places. With no positional at all both stay empty,
    // and the next line reports it. From here on a non-empty picture means that two files were
    // given.
    if (options.screenFile.empty()) std::swap(options.picture, options.screenFile);
    if (options.screenFile.empty()) return usageError(Name, "give the SCREENFILE that the edit goes into");
    const bool twoFiles = !options.picture.empty();
    const std::string& pictureFile = options.picture;
    const std::string& screenFile = options.screenFile;
    if (twoFiles && !options.sheet.empty()) return usageError(Name, "give a PICTURE or --tiles, not both");
    if (options.palette && !options.paletteFile.empty()) return usageError(Name, twoPalettesReason());
    // --allocate, --palette and --nearest only say how an edit is done, so they do not count as
    // one here.
    if (!twoFiles && options.sheet.empty() && options.map.empty() && options.paletteFile.empty()) {
        return usageError(Name, "give a PICTURE and a SCREENFILE, or --tiles, --map or --palette-file");
    }
    if (!options.dryRun && options.output.empty() && !options.inPlace) return usageError(Name, "give -o FILE or --in-place");
    // The inputs besides the screen file, which only -o may not replace.
    std::vector<std::string> inputs;
    for (const std::string& input : {pictureFile, options.sheet, options.map, options.paletteFile}) {
        if (!input.empty()) inputs.push_back(input);
    }
    // The screen file joins the list just for this check, because standard input can be read only
    // once and "-" may be given for one input at most. It is taken off again afterwards, as
    // target.inputs holds the other files and --in-place has to be able to replace this one.
    inputs.push_back(screenFile);
    if (auto twice = standardInputTakenTwice(inputs)) return usageError(Name, *twice);
    inputs.pop_back();
    // Both would go to standard output, and the JSON object would be mixed with the bytes of the
    // screen file.
    if (options.json && options.output == StandardStreamName) {
        return usageError(Name, JsonAndStandardOutput);
    }
    if (options.inPlace && screenFile == StandardStreamName) {
        return usageError(Name, InPlaceOfStandardInput);
    }

    EditRequest request;
    request.allocate = options.allocate;
    request.pictureIsPalette = options.palette;
    request.nearest = options.nearest;
    // Nothing has been written up to here, so an input that cannot be read leaves every file as it
    // was.
    if (const std::string failure = readInputs(options, pictureFile, request); !failure.empty()) {
        return reportFailure(failure);
    }

    // In place, the screen file is replaced only when it is a file; another output never takes
    // the place of an input. A dry run with an output named checks it as well.
    EditTarget target;
    // stillAsRead stays unset, as this command has no earlier reading of the file to compare with,
    // and endsTheRun keeps its default of true, as the process finishes after this edit.
    target.screenFile = screenFile;
    target.output = options.output;
    target.inPlace = options.inPlace;
    target.force = options.force;
    target.dryRun = options.dryRun;
    target.inputs = inputs;
    const EditOutcome outcome = editFile(request, target);
    switch (outcome.end) {
        // The failure already carries its prefix, file name and line end, so it is passed on
        // without failureLine.
        case EditEnd::Failed: return reportFailure(outcome.failure);
        case EditEnd::Changed: return reportFailure(failureLine(screenFile, changedSinceReadReason()));
        case EditEnd::Refused: {
            std::string lines;
            for (const EditProblem& problem : outcome.problems) {
                // The problem says only which kind of input it is about; the name that the user
                // typed for it is looked up here.
                const std::string& name = problem.input == EditInput::Sheet     ? options.sheet
                                          : problem.input == EditInput::Map     ? options.map
                                          : problem.input == EditInput::Palette ? options.paletteFile
                                          : problem.input == EditInput::Picture ? pictureFile
                                                                                : screenFile;
                // The name can be empty, for example when a problem is marked Picture, the
                // default, in an edit made with --map alone. The screen file is then named, so
                // that the line never lacks a name.
                lines += failureLine(name.empty() ? screenFile : name, problem.reason);
            }
            // With --json the object goes out in addition to the text lines, not in their place.
            // If it cannot be written, the run ends with 1 without them.
            if (options.json && !writeToStandardOutput(refusalJson(outcome.problems) + "\n")) return 1;
            return reportFailure(lines);
        }
        case EditEnd::Done: break;
    }
    // The JSON takes the place of the summary line, whatever --quiet says. The edit is finished by
    // now, so a status of 1 from here means that the report failed, not that the file was left
    // alone.
    if (options.json) return writeToStandardOutput(summaryJson(outcome.summary) + "\n") ? 0 : 1;
    if (!options.quiet) {
        const std::string line = editSummaryLine(outcome.summary, !options.map.empty(), options.nearest, options.dryRun);
        // The summary goes to standard error because with `-o -` standard output carries the
        // resulting file.
        std::fputs(line.c_str(), stderr);
    }
    return 0;
}

}  // namespace s2draw
