/*
 * Writes a screen file's 64 by 64 map words as CSV text. runMapCommand parses the options and
 * describes the output, then leaves the reading and writing to exportFromScreenFile, which calls
 * back for the bytes.
 */
#include "commands/MapCommand.h"

#include <string>

#include "codecs/MapCsv.h"
#include "commands/CommandOptions.h"
#include "commands/ScreenFileExport.h"

namespace s2draw {

int runMapCommand(int argc, char** argv) {
    ExportOptions options;
    CLI::App app{"Writes a screen file's map as CSV: 64 lines of 64 map words, row by row from\n"
                 "the top, in decimal, separated by commas.",
                 "s2draw map"};
    addExportOptions(app, options, "The CSV file (- for standard output)");
    app.footer("Put an edited map back with s2draw import --map MAP.csv FILE; there, words may\n"
               "also be written in hexadecimal after 0x.\n"
               "Exit status: 0 written, 1 the file could not be read or the map written,\n"
               "2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    // Text, which a terminal may show: only a file is kept from being replaced without --force.
    const OutputTarget target{.name = options.output,
                              .replace = options.force,
                              .force = options.force || options.output == StandardStreamName,
                              .holds = "a map"};
    // The picture is passed to the callback but not needed here. The words become CSV text, whose
    // characters are copied into a byte vector, the form in which the callback hands back its
    // output.
    return exportFromScreenFile(options.screenFile, target, [](const ScreenPicture&, auto words) {
        const std::string text = writeMapCsv(words);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    });
}

}  // namespace s2draw
