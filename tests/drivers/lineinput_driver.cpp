// Asks two text and two number questions through LineInput, as the converter's dialogue does, and
// writes the accepted values (or how the run ended) one a line to the file named by its argument,
// or to standard error without one. End-to-end tests drive it from files and pseudo-terminals.
#include <cstdio>

#include "console/ConsoleOut.h"
#include "console/LineInput.h"
#include "platform/Signals.h"
#include "app/ConsoleSession.h"
#include "base/FatalError.h"

using namespace s2draw;

int main(int argc, char** argv) {
    installSignalHandlers();
    ConsoleSession session;
    // The cursor is asked even when standard output is redirected: the echo then still starts at
    // the right column, and tests know the terminal is in raw mode once the query comes.
    ConsoleOut console(session.consoleSetup(true));
    FatalError fatal(console);
    fatal.setStep(EndStep::RestoreConsole, session.restoreConsole());
    LineInput input(console, fatal, session.keys());

    std::FILE* results = argc > 1 ? std::fopen(argv[1], "w") : stderr;
    if (!results) return 1;
    RunEnd end;
    try {
        const Bytes first = input.askText("Input file :");
        const Bytes second = input.askText("Output file (plase add .RAW):");
        const float third = input.askSingle("Preview (1 = on, 0 = off) :");
        const float fourth = input.askSingle(".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :");
        std::fprintf(results, "text [%s]\ntext [%s]\nsingle %.9g\nsingle %.9g\n", first.c_str(),
                     second.c_str(), static_cast<double>(third), static_cast<double>(fourth));
        std::fflush(results);
        fatal.endRun();
    } catch (const RunEnd& caught) {
        end = caught;
    }
    end = fatal.finish(end);
    if (end.kind == EndKind::Error) std::fprintf(results, "error %d\n", end.errorNumber);
    if (end.kind == EndKind::Break) std::fprintf(results, "break\n");
    if (results != stderr) std::fclose(results);
    if (end.kind == EndKind::Signal) dieOfSignal(end.signalNumber);
    return 0;
}
