/*
 * Runs the terminal viewer as a command, from its arguments to its exit code. The options fill a
 * ViewerSettings, then the terminal is opened and checked, and only then does runViewer take over
 * with the settings, the environment and two callbacks. A usage error is thus reported before any
 * terminal is opened.
 */
#include "commands/ViewCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/ScreenFileLoading.h"
#include "commands/ViewStatusRow.h"
#include "display/modes/DrawingMode.h"
#include "display/modes/DrawingStyle.h"
#include "platform/InputFile.h"
#include "platform/Signals.h"
#include "view/Viewer.h"

namespace s2draw {

namespace {

constexpr const char* CommandName = "s2draw view";

// Returns the exit code as well, so that a caller can report and leave in one statement.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "s2draw: %s\n", reason.c_str());
    return 1;
}

// The settings as given, or the exit status when the command ends here (help, a usage error).
std::optional<int> parseOptions(int argc, char** argv, ViewerSettings& settings) {
    CLI::App app{"Shows the whole 512 x 512 image of each screen file on the terminal.", CommandName};
    std::string modeName;
    app.add_option("FILE", settings.names, "screen files to show, one after the other")->required();
    app.add_flag("-g,--gray", settings.gray, "start with the colour indices shown as gray levels");
    app.add_option("-m,--mode", modeName,
                   "draw in this mode, not the best that the terminal offers: sixel, kitty, symbols (true "
                   "colour), symbols256, symbols16");
    app.footer("Keys: q Esc Enter end; + - zoom; arrows or h j k l pan; n p (PgDn PgUp) next and previous file;\n"
               "c colour or the indices as gray levels; Ctrl+Z suspend (fg shows the picture again);\n"
               "i the tile inspector (then arrows or h j k l move its cursor by a tile, s shades the tiles\n"
               "that share pattern bytes with it, s again every shared tile, s again none).");
    if (const auto status = parseCommandOptions(app, argc, argv)) return status;
    // Without a mode name settings.mode keeps its initial value. A name that drawingModeForKey
    // does not know, such as "sixl", ends the command here as a usage error.
    if (!modeName.empty()) {
        settings.mode = drawingModeForKey(modeName);
        if (!settings.mode) {
            return usageError(CommandName, "no drawing mode " + quotedWord(modeName) +
                                               " (sixel, kitty, symbols, symbols256, symbols16)");
        }
    }
    return std::nullopt;
}

}  // namespace

int runViewCommand(int argc, char** argv) {
    ViewerSettings settings;
    if (const auto status = parseOptions(argc, argv, settings)) return *status;
    ViewerTerminals terminals = openViewerTerminals();
    // Both ends are needed: the screen to draw on and the keyboard to take keys from.
    if (!terminals.screen || !terminals.keyboard) return refuse("view needs a terminal, and there is none");
    PreviewEnvironment environment = PreviewEnvironment::fromProcess();
    if (!canShowGraphics(environment)) {
        return refuse("this terminal cannot show pictures (TERM is unset, empty or dumb)");
    }
    const ViewerServices services{
        .read = [](InputFile& file, ScreenReading& reading) { return loadScreen(file, reading); },
        .statusRow = viewStatusRow};
    // The result is 0 after an ordinary end, otherwise the number of the signal that ended the
    // viewer. The signal is passed on only once runViewer has returned. The environment and
    // settings are moved from here and must not be used afterwards.
    if (const int signalNumber = runViewer(terminals, std::move(environment), std::move(settings), services)) {
        dieOfSignal(signalNumber);
    }
    // runViewer's result carries only a signal number, so a file that could not be shown does not
    // change this exit code.
    return 0;
}

}  // namespace s2draw
