#include "app/DialogueRun.h"

#include <new>

#include "base/ErrorNumber.h"

#include "console/LineInput.h"
#include "converter/Converter.h"
#include "display/PreviewSurface.h"

namespace s2draw {

namespace {

RunEnd reportNoMemory(FatalError& fatal) {
    try {
        fatal.raise(error::OutOfMemory);
    } catch (const RunEnd& caught) {
        return caught;
    }
}

}  // namespace

RunEnd runDialogue(DialogueParts parts) {
    ConsoleOut console(parts.console);
    FatalError fatal(console);
    fatal.setPause(std::move(parts.pause));
    if (parts.restoreConsole) fatal.setStep(EndStep::RestoreConsole, std::move(parts.restoreConsole));

    // The services hand their end steps to FatalError as they are made; none of them can end the
    // run while it is being made, so every step refers to a live service when finish() runs it.
    FileSystem& fileSystem = parts.fileSystem ? *parts.fileSystem : FileSystem::real();
    BinaryFile files(fatal, fileSystem, parts.transfer);
    console.setBeforeOutput([&fatal] { fatal.beforeOutput(); });
    std::unique_ptr<FrameOutput> display =
        parts.display ? std::move(parts.display) : std::make_unique<OffScreenOutput>();
    PreviewSurface surface(console, fatal, std::move(display));
    surface.handEndSteps();
    LineInput input(console, fatal, *parts.keys);
    Converter converter({console, input, files, fatal, surface, *parts.keys});

    RunEnd end;
    try {
        fatal.pollSignals();  // a request made during the start-up queries
        converter.run();
    } catch (const RunEnd& caught) {
        end = caught;
    } catch (const std::bad_alloc&) {
        // What a service does not report itself ends the run as every failure does: its report,
        // the pause, the files closed and the terminal back.
        end = reportNoMemory(fatal);
    }
    return fatal.finish(end);
}

}  // namespace s2draw
