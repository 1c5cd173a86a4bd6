#pragma once
// Folder app/: the top of the stack: main, the command line and the wiring of a dialogue run.
// It may use every folder.
// The services of one run, made in the order that their end steps need, and the run of the
// converter through to the end sequence. main() hands it the process's streams and terminals;
// tests and fuzz targets hand it memory, a capture and doubles, and get the same run.
#include <functional>
#include <memory>

#include "console/ConsoleOut.h"
#include "console/KeySource.h"
#include "display/FrameOutput.h"
#include "files/BinaryFile.h"
#include "platform/FileSystem.h"
#include "base/FatalError.h"

namespace s2draw {

struct DialogueParts {
    ConsoleOut::Setup console;
    FatalError::Pause pause;
    std::function<void()> restoreConsole;  // the terminal's modes back as the run found them
    KeySource* keys = nullptr;             // where the answers come from; required
    std::unique_ptr<FrameOutput> display;      // null: the surface is kept off-screen
    FileSystem* fileSystem = nullptr;      // null: the machine's
    FileTransfer transfer = FileTransfer::Cached;
};

// Runs the converter once and then the end sequence; returns the end that finally held.
RunEnd runDialogue(DialogueParts parts);

}  // namespace s2draw
