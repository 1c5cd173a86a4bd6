// The studio's program (s2draw-studio), which `s2draw studio` starts in its place: the process set
// up as for every command (closed standard streams filled, the signal handlers installed), then
// the studio. Its arguments are the command's: argv[0], then FILE and the options.
#include <cstdio>
#include <new>

#include "commands/Messages.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "studio/StudioCommand.h"

using namespace s2draw;

int main(int argc, char** argv) {
    occupyClosedStandardStreams();
    installSignalHandlers();
    try {
        return runStudioCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        reportNotEnoughMemory();
        return 1;
    }
}
