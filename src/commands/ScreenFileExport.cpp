/*
 * Makes one output from one screen file in a fixed order: the output is checked, the file is read,
 * the caller's maker turns picture and map words into bytes, and these are written last. Any step
 * that fails ends the run through reportFailure, so a maker never sees a file that could not be
 * read.
 */
#include "commands/ScreenFileExport.h"

#include <memory>
#include <new>

#include "commands/Messages.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"

namespace s2draw {

void addExportOptions(CLI::App& app, ExportOptions& options, const std::string& outputHelp) {
    app.add_option("FILE", options.screenFile, "The screen file (- for standard input)")->required()->type_name("");
    addOutputOption(app, options.output, outputHelp)->required();
    addForceFlag(app, options.force, "Replace an existing FILE");
}

int exportFromScreenFile(const std::string& screenFile, const OutputTarget& output, const ExportMaker& make) {
    const std::vector<std::string> inputs{screenFile};
    if (auto refusal = outputRefusalLine(output, inputIdentities(inputs))) return reportFailure(*refusal);
    std::vector<std::uint8_t> bytes;
    // The block covers the maker as well as the reading, so memory that runs out in either ends in
    // a failure line. The reading is freed at its end; just the result stays held while it is
    // written.
    try {
        // The picture and the map words from one reading of the file's areas.
        const auto reading = std::make_unique<ScreenReading>();
        if (const std::string problem = loadScreen(screenFile, *reading); !problem.empty()) {
            return reportFailure(failureLine(screenFile, problem));
        }
        bytes = make(*reading->picture, reading->words);
    } catch (const std::bad_alloc&) {
        return reportFailure(failureLine(screenFile, notEnoughMemory("read it")));
    }
    if (const OutputResult put = writeOutput(output, bytes); !put.written()) return reportFailure(put.failure);
    return 0;
}

std::array<Rgb, ColorCount> convertPalette(const ScreenPicture& picture) {
    std::array<Rgb, ColorCount> palette;
    // A full component of 31 becomes 248 here, not 255.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = rawColor(picture.colors[i]);
    return palette;
}

}  // namespace s2draw
