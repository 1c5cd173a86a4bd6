#pragma once
// A whole conversion in-process, as a script would run the program with both standard streams
// redirected: the answers come from memory, standard output is captured, the preview is kept
// off-screen (or shown on a display of the test's), and files go through a chosen FileSystem.
// A run takes a few milliseconds, so tests and fuzz targets can drive many.
#include <memory>
#include <string>
#include <string_view>

#include "display/FrameOutput.h"
#include "files/BinaryFile.h"
#include "platform/FileSystem.h"
#include "base/FatalError.h"

namespace s2draw::test {

struct WholeRunSetup {
    std::string answers;                // the bytes of standard input; the run ends with 62 past them
    FileSystem* fileSystem = nullptr;   // null: the machine's
    FileTransfer transfer = FileTransfer::Cached;
    std::unique_ptr<FrameOutput> display;   // null: off-screen
};

struct WholeRunResult {
    std::string dialogue;  // every byte written to standard output
    RunEnd end;            // as finish() left it
};

WholeRunResult runWhole(WholeRunSetup setup);

// The four answers, each ended by 13 10 as a DOS text file gives them.
std::string answersFor(std::string_view input, std::string_view output, int preview, int kind);

// The report line that a fatal error wrote into the dialogue ("TEXT in module ... XXXX:XXXX"),
// without its line ends; empty when there is none.
std::string reportLine(std::string_view dialogue);

}  // namespace s2draw::test
