#include "commands/MakeCommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/OutputPath.h"
#include "commands/PictureInput.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "format/ScreenPicture.h"
#include "wayback/ScreenWriter.h"

namespace s2draw {

namespace {

struct Options {
    std::string picture;
    std::string output;
    bool force = false;
    std::optional<OutputKind> raw;
    std::string templateFile;
    bool quiet = false;
};

}  // namespace

int runMakeCommand(int argc, char** argv) {
    Options options;
    CLI::App app{"Makes a new screen file from a picture, its patterns packed into the least area.", "s2draw make"};
    addPictureArgument(app, options.picture);
    addOutputOption(app, options.output, "The screen file to write (- for standard output)")->required();
    addForceFlag(app, options.force, "Replace an existing FILE");
    addRawOption(app, options.raw);
    app.add_option("--template", options.templateFile,
                   "Take the header bytes that s2draw does not read (and, for a\ngray picture, the colour table) from this screen file")
        ->type_name("SCREENFILE");
    addQuietFlag(app, options.quiet, "No summary");
    app.footer("Without --template the header bytes that s2draw does not read are 0.\n"
               "Exit status: 0 made, 1 refused (nothing is written), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    if (auto twice = standardInputTakenTwice({options.picture, options.templateFile})) return usageError("s2draw make", *twice);

    std::vector<std::uint8_t> header;
    std::unique_ptr<std::array<ColorWord, ColorCount>> templateColors;
    if (!options.templateFile.empty()) {
        // Read by its areas, as every command reads a screen file: never whole.
        ScreenReading reading;
        if (const std::string reason = loadScreen(options.templateFile, reading); !reason.empty()) {
            return reportFailure(failureLine(options.templateFile, reason));
        }
        templateColors = std::make_unique<std::array<ColorWord, ColorCount>>(reading.picture->colors);
        const auto held = reading.areas.bytes(ScreenAreas::Area::Header);
        header.assign(held.begin(), held.end());
    }
    InputPicture input;
    if (auto failure = readPictureFile(options.picture, options.raw, input)) return reportFailure(*failure);
    const OutputTarget output{.name = options.output, .replace = options.force, .force = options.force,
                              .holds = "a screen file"};
    const std::vector<std::string> inputs{options.picture, options.templateFile};
    if (auto refusal = outputRefusalLine(output, inputIdentities(inputs))) return reportFailure(*refusal);
    const MadePicture made = madePicture(input, templateColors.get());
    if (!made.problem.empty()) return reportFailure(failureLine(options.picture, made.problem));

    std::size_t patternBytes = 0, plainBytes = 0;
    const std::vector<std::uint8_t> bytes = writeScreenFile(*made.picture, header, &patternBytes, &plainBytes);
    // The same reading as convert's must give the picture back, or nothing is written.
    const std::unique_ptr<ScreenPicture> back = readPicture(bytes);
    if (!back || back->indices != made.picture->indices || back->colors != made.picture->colors) {
        return reportFailure(failureLine(options.picture, "the made file would not read back as the picture"));
    }
    if (const OutputResult put = writeOutput(output, bytes); !put.written()) return reportFailure(put.failure);
    if (!options.quiet) {
        std::fprintf(stderr, "%d distinct tiles, %zu pattern bytes (%zu with one pattern per distinct tile), %d colours\n",
                     static_cast<int>(plainBytes / PatternBytes), patternBytes, plainBytes, made.colorsUsed);
    }
    return 0;
}

}  // namespace s2draw
