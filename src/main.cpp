// Starts the services, runs the converter once and ends the run through the end sequence.
#include <memory>

#include "console/ConsoleOut.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "runtime/FatalError.h"

using namespace s2draw;

int main() {
    installSignalHandlers();
    const StandardStreams streams = inspectStandardStreams();
    std::unique_ptr<Terminal> keyboard = streams.inputIsTerminal ? Terminal::attach(0) : nullptr;
    std::unique_ptr<Terminal> screen =
        streams.outputIsTerminal ? Terminal::attach(1) : Terminal::openControlling();
    if (keyboard) keyboard->enterRawMode();

    StandardOutput standardOutput;
    ConsoleOut::Setup setup;
    setup.redirected = !streams.outputIsTerminal;
    setup.stream = &standardOutput;
    setup.screen = screen.get();
    if (screen) {
        setup.screenRows = screen->size().rows;
        setup.start = {setup.screenRows, 0};
        Terminal* asker = keyboard ? keyboard.get() : screen.get();
        if (streams.outputIsTerminal) {
            if (const auto place = asker->cursorPosition()) {
                setup.start = {place->first, place->second - 1};
            }
        }
    }
    ConsoleOut console(setup);
    FatalError fatal(console);
    fatal.setStep(EndStep::RestoreConsole, [&] {
        if (keyboard) keyboard->restoreModes();
    });

    RunEnd end;
    try {
        console.printText("", PrintSeparator::LineEnd);
        console.printText("(kalmodravinex", PrintSeparator::Semicolon);
        console.printText("\x1b", PrintSeparator::Semicolon);
        console.printText(") - .S2D to .RAW converter.", PrintSeparator::LineEnd);
        console.printText("Version 0.2 (s2draw " S2DRAW_VERSION " for Linux terminals)", PrintSeparator::LineEnd);
        console.printText("", PrintSeparator::LineEnd);
        fatal.endRun();
    } catch (const RunEnd& caught) {
        end = caught;
    }
    end = fatal.finish(end);
    if (end.kind == EndKind::Signal) dieOfSignal(end.signalNumber);
    return 0;
}
