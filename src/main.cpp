// Starts the services, runs the converter once and ends the run through the end sequence.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "console/RedirectedKeys.h"
#include "console/TerminalKeys.h"
#include "display/PreviewDisplay.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "runtime/CommandLine.h"
#include "runtime/Program.h"

using namespace s2draw;

namespace {

// Shows the cursor again in the terminal's own shape; ConsoleOut hides it while it writes.
constexpr std::string_view CursorBack = "\x1b[0 q\x1b[?25h";

// Answers --help and --version, refuses other arguments; true when the dialogue should start.
bool handleCommandLine(int argc, char** argv, int& exitCode) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Action::Run:
            return true;
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            std::fputs(command.text.c_str(), stdout);
            exitCode = 0;
            return false;
        case CommandLine::Action::Refuse:
            std::fputs(command.text.c_str(), stderr);
            exitCode = 2;
            return false;
    }
    return true;
}

// Where the terminal's cursor stands now, when standard output is the terminal. Unanswered:
// column 0 of the bottom row, where a shell leaves it once its screen has filled.
CursorPos startingCursor(Terminal* screen, Terminal* asker, bool outputIsTerminal) {
    if (!screen) return {};
    const int rows = screen->size().rows;
    CursorPos start{rows, 0};
    if (outputIsTerminal && asker) {
        if (const auto place = asker->cursorPosition()) start = {place->first, place->second - 1};
    }
    return start;
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (!handleCommandLine(argc, argv, exitCode)) return exitCode;

    occupyClosedStandardStreams();
    installSignalHandlers();
    const StandardStreams streams = inspectStandardStreams();
    // The keyboard is standard input's terminal; the screen is standard output's, or the
    // controlling terminal when output is redirected (the answer's echo and the preview use it).
    std::unique_ptr<Terminal> keyboard = streams.inputIsTerminal ? Terminal::attach(0) : nullptr;
    std::unique_ptr<Terminal> screen =
        streams.outputIsTerminal ? Terminal::attach(1) : Terminal::openControlling();
    if (keyboard) keyboard->enterRawMode();
    Terminal* asker = keyboard ? keyboard.get() : screen.get();

    StandardOutput standardOutput;
    ProgramParts parts;
    parts.console.redirected = !streams.outputIsTerminal;
    parts.console.stream = &standardOutput;
    parts.console.screen = screen.get();
    if (screen) parts.console.screenRows = screen->size().rows;
    parts.console.start = startingCursor(screen.get(), asker, streams.outputIsTerminal);

    parts.pause.consoleBothEnds = streams.inputIsTerminal && streams.outputIsTerminal;
    parts.pause.discardTypedKeys = [&] {
        if (keyboard) keyboard->discardInput();
    };
    parts.pause.waitForKey = [&] {
        while (keyboard && pendingSignal() == 0) {
            const auto read = keyboard->readByte(-1);
            if (read.status == Terminal::ReadStatus::Byte || read.status == Terminal::ReadStatus::Closed) break;
        }
    };
    parts.restoreConsole = [&] {
        if (screen) screen->write(CursorBack);
        if (keyboard) keyboard->restoreModes();
    };

    StandardInput standardInput;
    std::unique_ptr<KeySource> keys;
    if (keyboard) {
        keys = std::make_unique<TerminalKeys>(*keyboard);
    } else {
        keys = std::make_unique<RedirectedKeys>(standardInput);
    }
    parts.keys = keys.get();
    parts.display = makePreviewDisplay(screen.get(), asker);

    const RunEnd end = runProgram(std::move(parts));
    if (end.kind == EndKind::Signal) dieOfSignal(end.signalNumber);
    return 0;
}
