#include "commands/ImportCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/PictureFiles.h"
#include "commands/Messages.h"
#include "wayback/ImportPlan.h"
#include "format/MemorySource.h"
#include "format/ScreenFile.h"

namespace s2draw {

namespace {

struct Options {
    std::string picture;
    std::string screenFile;
    std::string output;
    bool inPlace = false;
    bool force = false;
    std::string raw;
    bool allocate = false;
    bool palette = false;
    bool dryRun = false;
    bool quiet = false;
};

}  // namespace

int runImportCommand(int argc, char** argv) {
    Options options;
    CLI::App app{"Puts an edited picture back into a screen file, changing only the bytes that it must.",
                 "s2draw import"};
    app.add_option("PICTURE", options.picture, "A 512 x 512 PNG (indexed, grayscale or RGB), or a RAW with --raw")
        ->required()
        ->type_name("");
    app.add_option("SCREENFILE", options.screenFile, "The screen file that the picture goes into")->required()->type_name("");
    auto* output = app.add_option("-o", options.output, "Write the result to FILE")->type_name("FILE");
    app.add_flag("--in-place", options.inPlace, "Replace SCREENFILE with the result")->excludes(output);
    app.add_flag("--force", options.force, "Replace an existing FILE of -o");
    app.add_option("--raw", options.raw, "PICTURE is a RAW of the dialogue's layouts:\ngray (512-byte leading area) or rgb (1538)")
        ->check(CLI::IsMember({"gray", "rgb"}))
        ->type_name("KIND");
    app.add_flag("--allocate", options.allocate,
                 "A tile whose pattern another tile reads gets a pattern of its\nown (an equal one of the file, or a new one at its end)");
    app.add_flag("--palette", options.palette, "An indexed picture's palette becomes the colour table");
    app.add_flag("--dry-run", options.dryRun, "Check and report; write nothing");
    app.add_flag("-q,--quiet", options.quiet, "No summary");
    app.footer("Exactly one of -o and --in-place (neither is needed with --dry-run).\n"
               "Exit status: 0 imported, 1 refused (every file is left as it was), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    if (!options.dryRun && options.output.empty() && !options.inPlace) return usageError("s2draw import", "give -o FILE or --in-place");

    std::vector<std::uint8_t> file;
    if (auto failure = readWholeFile(options.screenFile, file)) return reportFailure(*failure);
    {
        MemorySource source(file);
        ScreenFile screen(source);
        if (!screen.checkSignature()) return reportFailure(failureLine(options.screenFile, NotScreenFile));
    }
    const std::string target = options.inPlace ? options.screenFile : options.output;
    InputPicture picture;
    const auto raw = options.raw.empty() ? std::nullopt : rawKindOf(options.raw);
    if (auto failure = readPictureFile(options.picture, raw, picture)) return reportFailure(*failure);

    // In place, the screen file is replaced only when it is a file; another output never takes
    // the place of an input. A dry run with an output named checks it as well.
    if (!target.empty()) {
        const auto refusal = options.inPlace ? outputRefusalLine(target, true, {options.picture})
                                             : outputRefusalLine(target, options.force, {options.picture, options.screenFile});
        if (refusal) return reportFailure(*refusal);
    }
    const ImportPlan plan = planImport(file, picture, {options.allocate, options.palette});
    std::string lines;
    for (const std::string& problem : plan.problems) lines += failureLine(options.picture, problem);
    if (!lines.empty()) return reportFailure(lines);
    // An unchanged file stays as it is, link, times and all: replacing it would change nothing.
    const bool changes = changesBytes(file, plan);
    applyImportTo(file, plan);
    for (const std::string& problem : readBackProblems(file, plan)) lines += failureLine(options.picture, problem);
    if (!lines.empty()) return reportFailure(lines);

    if (!options.dryRun && (changes || !options.inPlace)) {
        if (auto failure = putOutput(target, file, options.inPlace || options.force,
                                     options.inPlace ? target : std::string())) {
            return reportFailure(*failure);
        }
    }
    if (!options.quiet) {
        std::fprintf(stderr, "%d tiles changed, %zu pattern bytes written, %d patterns allocated, %d colours changed\n",
                     plan.tilesChanged, plan.patternBytesWritten, plan.patternsAllocated, plan.colorsChanged);
    }
    return 0;
}

}  // namespace s2draw
