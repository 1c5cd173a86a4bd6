/*
 * Writes a screen file's colour table as a palette file of one of four kinds. The options are
 * parsed first, then the kind is settled from --format or the output's extension, and a usage
 * error returns before the screen file is handed on. The target and a callback then go to
 * exportFromScreenFile; the callback converts the picture's palette and encodes it in the chosen
 * kind.
 */
#include "commands/PaletteCommand.h"

#include <algorithm>
#include <string>

#include "codecs/PaletteFile.h"
#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/ScreenFileExport.h"

namespace s2draw {

namespace {

constexpr std::string_view Name = "s2draw palette";

// The kind that the output's extension names, in either case ("P.GPL"), or nothing.
std::optional<PaletteFormat> formatOfExtension(std::string_view output) {
    // The folder part goes first, so that a dot in it is not taken for an extension:
    // "v1.2/colours" has none. "out/P.GPL" gives the base "P.GPL", a dot at 1 and then "gpl".
    const std::size_t slash = output.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? output : output.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    // A name that only starts with a dot, such as ".gpl", counts as having no extension.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string extension(base.substr(dot + 1));
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // byte of a UTF-8 name can have as a plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return paletteFormatNamed(extension);
}

// The palette's name in a GIMP file: the screen file's last name part.
std::string paletteName(const std::string& screenFile) {
    // Standard input has no file name to pass on, so the palette's name stays empty.
    if (screenFile == StandardStreamName) return {};
    const std::size_t slash = screenFile.rfind('/');
    return slash == std::string::npos ? screenFile : screenFile.substr(slash + 1);
}

}  // namespace

int runPaletteCommand(int argc, char** argv) {
    ExportOptions options;
    std::string formatName;
    CLI::App app{"Writes a screen file's 256 colours as a palette file, in convert's colours (each\n"
                 "5-bit component times 8), so that it agrees with a converted PNG to the byte.",
                 std::string(Name)};
    addExportOptions(app, options, "The palette file (- for standard output, with --format)");
    app.add_option("--format", formatName,
                   "gpl: GIMP palette; pal: JASC-PAL (Paint Shop Pro, Aseprite);\n"
                   "act: Adobe colour table (768 bytes); hex: one RRGGBB a line.\n"
                   "Default: the kind that FILE's extension names")
        ->check(CLI::IsMember({"gpl", "pal", "act", "hex"}))
        ->type_name("KIND");
    app.footer("Put an edited palette back with s2draw import --palette-file P FILE.\n"
               "Exit status: 0 written, 1 the file could not be read or the palette written,\n"
               "2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    // --format wins over the extension: "x.gpl" with --format act is written as ACT. The output
    // "-" has no dot, so without the option it ends in the usage error below.
    const std::optional<PaletteFormat> format =
        formatName.empty() ? formatOfExtension(options.output) : paletteFormatNamed(formatName);
    if (!format) {
        return usageError(Name, options.output == StandardStreamName
                                    ? "give --format for standard output (gpl, pal, act or hex)"
                                    : quotedName(options.output) +
                                          " does not end in .gpl, .pal, .act or .hex; give --format");
    }
    // The text kinds may go to a terminal; ACT's bytes may not, unless forced.
    const bool text = *format != PaletteFormat::Act;
    // For text on standard output only force is widened, which lifts the terminal check in
    // standardOutputRefusal; the check against the inputs comes before that one and still holds.
    // replace follows the user's --force alone.
    const OutputTarget target{.name = options.output,
                              .replace = options.force,
                              .force = options.force || (text && options.output == StandardStreamName),
                              .holds = "a palette"};
    const std::string name = paletteName(options.screenFile);
    return exportFromScreenFile(options.screenFile, target, [&](const ScreenPicture& picture, auto) {
        return writePaletteFile(convertPalette(picture), *format, name);
    });
}

}  // namespace s2draw
