// The program's entry: the process set up once for every way in (closed standard streams filled,
// the signal handlers installed), then --help, --version, a command, or the dialogue run through
// to its end sequence.
#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "base/StopRequest.h"
#include "display/FrameOutputChoice.h"
#include "platform/HeapTuning.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "app/CommandLine.h"
#include "commands/CommandTable.h"
#include "commands/Messages.h"
#include "commands/StandardOutput.h"
#include "app/ConsoleSession.h"
#include "app/DialogueRun.h"

using namespace s2draw;

namespace {

// Answers --help and --version, runs a command, refuses other arguments; true when the dialogue
// should start.
bool handleCommandLine(int argc, char** argv, int& exitCode) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
        case CommandLine::Action::Run:
            return true;
        case CommandLine::Action::Help:
        case CommandLine::Action::Version:
            exitCode = writeToStandardOutput(command.text) ? 0 : 1;
            return false;
        case CommandLine::Action::Refuse:
            std::fputs(command.text.c_str(), stderr);
            exitCode = 2;
            return false;
        case CommandLine::Action::Command:
            // A command reports a file that cannot get its memory and goes on with the others; what
            // fails before or after the files (the options, the list of names) ends it here.
            try {
                exitCode = command.command->run(argc - 1, argv + 1);
            } catch (const std::bad_alloc&) {
                reportNotEnoughMemory();
                exitCode = 1;
            }
            // A termination signal that the command only noted ends the process as the signal would.
            if (const int signalNumber = pendingSignal()) dieOfSignal(signalNumber);
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: a file opened later must not take a closed stream's number.
    occupyClosedStandardStreams();
    installSignalHandlers();

    int exitCode = 0;
    if (!handleCommandLine(argc, argv, exitCode)) return exitCode;

    shareOneHeapAmongThreads();  // the dialogue's two threads
    ConsoleSession session;
    DialogueParts parts;
    parts.console = session.consoleSetup();
    parts.pause = session.pause();
    parts.restoreConsole = session.restoreConsole();
    parts.keys = &session.keys();
    parts.display = chooseFrameOutput(session.screen(), session.asker());

    const RunEnd end = runDialogue(std::move(parts));
    if (end.kind == EndKind::Signal) dieOfSignal(end.signalNumber);
    return 0;
}
