/*
 * Turns a screen file's picture and map words into the PNG of a tile sheet. runTilesCommand parses
 * the options and passes exportFromScreenFile a callback, and the callback calls tileSheetPng with
 * the loaded picture and words. tileSheetPng depends on no command-line state, so other callers
 * can use it directly.
 */
#include "commands/TilesCommand.h"

#include <string>

#include "codecs/PngWriter.h"
#include "codecs/TileSheet.h"
#include "commands/CommandOptions.h"
#include "commands/ScreenFileExport.h"
#include "platform/HeapTuning.h"

namespace s2draw {

std::vector<std::uint8_t> tileSheetPng(const ScreenPicture& picture, std::span<const MapEntry, TileCount> words,
                                       int columns) {
    // The sheet is built from the same words that draw gets below; its width and height then
    // describe the indices that draw returns, and encode needs the three to agree.
    const TileSheet sheet(words, columns);
    const std::vector<std::uint8_t> indices = sheet.draw(words, picture.indices);
    const std::array<Rgb, ColorCount> palette = convertPalette(picture);
    PngWriter png;
    const std::span<const std::uint8_t> file = png.encode(indices, sheet.width(), sheet.height(), palette);
    // The span does not own its bytes and png ends with this function, so they are copied into the
    // returned vector.
    return {file.begin(), file.end()};
}

int runTilesCommand(int argc, char** argv) {
    keepLargeAllocationsInTheHeap();
    ExportOptions options;
    int columns = TileSheet::DefaultColumns;
    CLI::App app{"Writes the sheet of a screen file's distinct tiles: each distinct map word once,\n"
                 "in ascending order, one 8 x 8 cell each, as an indexed PNG with convert's palette.",
                 "s2draw tiles"};
    addExportOptions(app, options, "The sheet's PNG (- for standard output)");
    app.add_option("--columns", columns, "Cells a row, 1 to 4096 (default 16)")
        ->check(CLI::Range(1, TileCount).description(""))
        ->type_name("N");
    app.footer("The cells past the last word are of colour index 0. Put an edited sheet back with\n"
               "s2draw import --tiles SHEET.png FILE.\n"
               "Exit status: 0 written, 1 the file could not be read or the sheet written,\n"
               "2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    // The one force option sets both replace and force.
    const OutputTarget target{.name = options.output, .replace = options.force, .force = options.force, .holds = "a picture"};
    return exportFromScreenFile(options.screenFile, target, [columns](const ScreenPicture& picture, auto words) {
        return tileSheetPng(picture, words, columns);
    });
}

}  // namespace s2draw
