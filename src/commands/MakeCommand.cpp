/*
 * Builds a screen file in memory from a picture and writes it out once it has been read back and
 * found equal to the picture. The colour table comes from the palette file if one is given,
 * through madeWithPaletteFile, otherwise from madePicture, which is handed the template's colours
 * if there are any; the template's header bytes go to the writer in either case. The template and
 * the picture are read, and the output refused if need be, before the picture is made. A failure
 * before writeOutput ends the command with nothing written.
 */
#include "commands/MakeCommand.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "codecs/PaletteFile.h"
#include "commands/EditMessages.h"
#include "commands/Messages.h"
#include "commands/OutputPath.h"
#include "commands/PictureInput.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "format/ScreenPicture.h"
#include "wayback/NearestColor.h"
#include "wayback/PaletteEdit.h"
#include "wayback/ScreenWriter.h"

namespace s2draw {

namespace {

struct Options {
    std::string picture;
    std::string output;
    bool force = false;
    std::optional<RawKind> raw;
    std::string templateFile;
    std::string paletteFile;
    bool nearest = false;
    bool quiet = false;
};

// With a palette file, the made picture's table is the file's and its indices those that the
// picture's colours have in it (the nearest ones with nearest); the failure lines when the file
// cannot be read or lacks colours of the picture.
std::string madeWithPaletteFile(const Options& options, InputPicture& input, MadePicture& made, NearestTaken& taken) {
    std::vector<std::uint8_t> bytes;
    if (auto failure = readWholeFile(options.paletteFile, bytes)) return *failure;
    const PaletteReading palette = readPaletteFile(bytes);
    if (palette.problem) return failureLine(options.paletteFile, paletteProblemReason(*palette.problem));
    const ColorTable table = tableOf(palette.colors);
    // Has to come before the lookup below, which would otherwise list as lacking the colours that
    // the nearest entries are to replace.
    if (options.nearest) taken = takeNearestColors(input, table);
    // Pixels are listed up to MaxProblemLines, while lackingCount gives the full number. With a
    // limit of 10 and 25 pixels lacking, ten lines name pixels and one more gives the 25; with 10
    // or fewer lacking there is no line for the total.
    const TableIndices found = indicesInTable(input, table, MaxProblemLines);
    std::string lines;
    for (const std::size_t pixel : found.lacking) lines += failureLine(options.picture, colorNotInPaletteFile(pixel, input.colorAt(pixel)));
    if (found.lackingCount > found.lacking.size()) lines += failureLine(options.picture, colorsNotInPaletteFile(found.lackingCount));
    if (!lines.empty()) return lines + failureLine(options.picture, paletteFileWaysOn());
    // Reached only when no colour is lacking, so a failure leaves made as it was.
    std::copy(found.indices.begin(), found.indices.end(), made.picture->indices.begin());
    made.picture->colors = table;
    // The number of the palette's entries, whether or not the picture uses them: 16 entries give
    // 16.
    made.colorsUsed = static_cast<int>(palette.colors.size());
    return {};
}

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
    app.add_option("--palette-file", options.paletteFile,
                   "The colour table from a palette file (gpl, pal, act, hex); the\npicture's colours must be in it")
        ->type_name("FILE");
    app.add_flag("--nearest", options.nearest, "With --palette-file, a colour that the file lacks takes the nearest\nentry's");
    addQuietFlag(app, options.quiet, "No summary");
    app.footer("Without --template the header bytes that s2draw does not read are 0.\n"
               "Exit status: 0 made, 1 refused (nothing is written), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    // Checked before anything is read: a stream's bytes can be taken once, so two of the three
    // inputs cannot both come from it.
    if (auto twice = standardInputTakenTwice({options.picture, options.templateFile, options.paletteFile})) {
        return usageError("s2draw make", *twice);
    }
    if (options.nearest && options.paletteFile.empty()) return usageError("s2draw make", nearestWithoutPaletteFile());

    // Both stay empty without a template: writeScreenFile then gets an empty header, and
    // madePicture a null pointer for the colours.
    std::vector<std::uint8_t> header;
    std::unique_ptr<std::array<ColorWord, ColorCount>> templateColors;
    if (!options.templateFile.empty()) {
        // Read by its areas, as every command reads a screen file: never whole.
        ScreenReading reading;
        if (const std::string reason = loadScreen(options.templateFile, reading); !reason.empty()) {
            return reportFailure(failureLine(options.templateFile, reason));
        }
        // The colours and the header bytes are copied, because reading and its buffers end with
        // this block, well before they are used.
        templateColors = std::make_unique<std::array<ColorWord, ColorCount>>(reading.picture->colors);
        const auto held = reading.areas.bytes(ScreenAreas::Area::Header);
        header.assign(held.begin(), held.end());
    }
    InputPicture input;
    if (auto failure = readPictureFile(options.picture, options.raw, input)) return reportFailure(*failure);
    const OutputTarget output{.name = options.output, .replace = options.force, .force = options.force,
                              .holds = "a screen file"};
    // An option that was not given stands here as an empty name. The check comes before the
    // making, so a refused output costs no packing.
    const std::vector<std::string> inputs{options.picture, options.templateFile, options.paletteFile};
    if (auto refusal = outputRefusalLine(output, inputIdentities(inputs))) return reportFailure(*refusal);
    MadePicture made;
    NearestTaken taken;
    // A palette file outranks the template's colours, which are then left unused; the template's
    // header still counts.
    if (options.paletteFile.empty()) {
        made = madePicture(input, templateColors.get());
        if (!made.problem.empty()) return reportFailure(failureLine(options.picture, made.problem));
    } else if (const std::string failure = madeWithPaletteFile(options, input, made, taken); !failure.empty()) {
        return reportFailure(failure);
    }

    const MadeFile file = writeScreenFile(*made.picture, header);
    const std::vector<std::uint8_t>& bytes = file.bytes;
    // The same reading as convert's must give the picture back, or nothing is written.
    const std::unique_ptr<ScreenPicture> back = readPicture(bytes);
    if (!back || back->indices != made.picture->indices || back->colors != made.picture->colors) {
        return reportFailure(failureLine(options.picture, "the made file would not read back as the picture"));
    }
    if (const OutputResult put = writeOutput(output, bytes); !put.written()) return reportFailure(put.failure);
    if (!options.quiet) {
        std::string line = madeSummaryLine(file.plainBytes / PatternBytes, file.patternBytes, file.plainBytes, made.colorsUsed);
        if (options.nearest) line += nearestSummary(taken.pixels, taken.largestDistance);
        // The summary goes to standard error, since standard output may be carrying the file
        // itself.
        std::fputs((line + "\n").c_str(), stderr);
    }
    return 0;
}

}  // namespace s2draw
