#include "commands/MakeCommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/PictureFiles.h"
#include "commands/Messages.h"
#include "format/ScreenPicture.h"
#include "wayback/ScreenWriter.h"

namespace s2draw {

namespace {

struct Options {
    std::string picture;
    std::string output;
    bool force = false;
    std::string raw;
    std::string templateFile;
    bool quiet = false;
};

}  // namespace

int runMakeCommand(int argc, char** argv) {
    Options options;
    CLI::App app{"Makes a new screen file from a picture, its patterns packed into the least area.", "s2draw make"};
    app.add_option("PICTURE", options.picture, "A 512 x 512 PNG (indexed, grayscale or RGB), or a RAW with --raw")
        ->required()
        ->type_name("");
    app.add_option("-o", options.output, "The screen file to write")->required()->type_name("FILE");
    app.add_flag("--force", options.force, "Replace an existing FILE");
    app.add_option("--raw", options.raw, "PICTURE is a RAW of the dialogue's layouts:\ngray (512-byte leading area) or rgb (1538)")
        ->check(CLI::IsMember({"gray", "rgb"}))
        ->type_name("KIND");
    app.add_option("--template", options.templateFile,
                   "Take the header bytes that s2draw does not read (and, for a\ngray picture, the colour table) from this screen file")
        ->type_name("SCREENFILE");
    app.add_flag("-q,--quiet", options.quiet, "No summary");
    app.footer("Without --template the header bytes that s2draw does not read are 0.\n"
               "Exit status: 0 made, 1 refused (nothing is written), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    std::vector<std::uint8_t> header;
    std::unique_ptr<std::array<ColorWord, ColorCount>> templateColors;
    if (!options.templateFile.empty()) {
        std::vector<std::uint8_t> bytes;
        if (auto failure = readWholeFile(options.templateFile, bytes)) return reportFailure(*failure);
        const std::unique_ptr<ScreenPicture> picture = readPicture(bytes);
        if (!picture) return reportFailure(failureLine(options.templateFile, NotScreenFile));
        templateColors = std::make_unique<std::array<ColorWord, ColorCount>>(picture->colors);
        header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), HeaderSize)));
    }
    InputPicture input;
    const auto raw = options.raw.empty() ? std::nullopt : rawKindOf(options.raw);
    if (auto failure = readPictureFile(options.picture, raw, input)) return reportFailure(*failure);
    if (auto refusal = outputRefusalLine(options.output, options.force, {options.picture, options.templateFile})) {
        return reportFailure(*refusal);
    }
    const MadePicture made = madePicture(input, templateColors.get());
    if (!made.problem.empty()) return reportFailure(failureLine(options.picture, made.problem));

    std::size_t patternBytes = 0, plainBytes = 0;
    const std::vector<std::uint8_t> bytes = writeScreenFile(*made.picture, header, &patternBytes, &plainBytes);
    // The same reading as convert's must give the picture back, or nothing is written.
    const std::unique_ptr<ScreenPicture> back = readPicture(bytes);
    if (!back || back->indices != made.picture->indices || back->colors != made.picture->colors) {
        return reportFailure(failureLine(options.picture, "the made file would not read back as the picture"));
    }
    if (auto failure = putOutput(options.output, bytes, options.force)) return reportFailure(*failure);
    if (!options.quiet) {
        std::fprintf(stderr, "%d distinct tiles, %zu pattern bytes (%zu with one pattern per distinct tile), %d colours\n",
                     static_cast<int>(plainBytes / PatternBytes), patternBytes, plainBytes, made.colorsUsed);
    }
    return 0;
}

}  // namespace s2draw
