#include "commands/ScreenFileExport.h"

#include <memory>
#include <new>

#include "commands/Messages.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "format/TileWalk.h"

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
    try {
        ScreenAreas areas;
        const auto picture = std::make_unique<ScreenPicture>();
        if (const std::string problem = loadScreenPicture(screenFile, areas, *picture); !problem.empty()) {
            return reportFailure(failureLine(screenFile, problem));
        }
        // The map words from the areas that the picture was read from: the same words it shows.
        ScreenFile screen(areas);
        screen.readPlaces();
        const std::array<MapEntry, TileCount> words = readMapWords(screen);
        bytes = make(*picture, words);
    } catch (const std::bad_alloc&) {
        return reportFailure(failureLine(screenFile, notEnoughMemory("read it")));
    }
    if (const OutputResult put = writeOutput(output, bytes); !put.written()) return reportFailure(put.failure);
    return 0;
}

std::array<Rgb, ColorCount> convertPalette(const ScreenPicture& picture) {
    std::array<Rgb, ColorCount> palette;
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = rawColor(picture.colors[i]);
    return palette;
}

}  // namespace s2draw
