#pragma once
// The built program run as a shell script runs it, in a folder of the test's, with no terminal:
// a command's arguments, its standard output and error, and how it ended.
#include <string>
#include <string_view>

#include "codecs/RawFile.h"
#include "support/TempDir.h"

namespace s2draw::test {

struct CommandRun {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;
    std::string out;
    std::string errors;
};

// arguments are given to the shell as they are: quote what needs it.
CommandRun runCommand(const TempDir& dir, const std::string& arguments);

// The dialogue's RAW output of kind for screen file bytes, run with piped answers (no preview) into
// a fresh file: what `convert -f gray|rgb` must write.
std::string dialogueRaw(std::string_view screenFile, RawKind kind);

// Single quotes for the shell around any bytes.
std::string shellQuoted(std::string_view text);

}  // namespace s2draw::test
