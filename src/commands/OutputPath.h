#pragma once
// The one way every command puts out a result: to a file, written whole to a temporary file and
// given the name only then (platform/OutputFile), or to standard output for the name "-". The
// checks before the work (commands/OutputChecks) and the handling of a termination signal are the
// same for every command:
//  - a signal that comes before the output has its name stops it: the temporary file goes, nothing
//    is reported for it, and the command returns, so that the run ends through its end sequence
//    and then dies of the signal (as the shell expects);
//  - once the run's last output has its name, the work is done: a signal that comes later is
//    ignored, and the command ends with its summary and exit 0.
// A file that the output replaces is locked (platform/FileLock) from before the temporary file is
// made until the new content has its name, and the new file keeps its owner, group and mode.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/OutputChecks.h"
#include "platform/FileLock.h"

namespace s2draw {

struct OutputTarget {
    std::string name;          // "-": standard output
    bool replace = false;      // an existing file of the name may be replaced (--force, in place)
    bool force = false;        // --force: what is refused only to be safe is done all the same
    std::string_view holds;    // what the output holds, as a refusal says it ("a picture")
    // The run's last output: once it has its name, a later signal does not end the run as killed.
    bool last = true;
    // The lock that the caller holds on the file that the output replaces, having read it under
    // that lock (an edit in place). Null: the output takes the lock itself when it replaces a file.
    const FileLock* lock = nullptr;
};

struct OutputResult {
    std::string failure;   // the failure line ("s2draw: NAME: reason"); empty when written or stopped
    bool stopped = false;  // a termination signal came first: nothing was written, nothing said
    bool written() const { return failure.empty() && !stopped; }
};

// The failure line when the target may not be written (a folder or a device under its name, one
// of the inputs, a file without replace, a terminal as standard output without force), or nothing.
// Looked at before the work, so that a refusal costs nothing.
std::optional<std::string> outputRefusalLine(const OutputTarget& target,
                                             std::span<const std::optional<FileIdentity>> inputs);

// The run's last output has its name: from here on a termination signal is ignored (convert, whose
// outputs are many, says so once they all are in place; the others' last output does it itself).
void settleAfterLastOutput();

// Writes bytes to the target.
OutputResult writeOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes);

// Writes to the target a copy of the file source with the writes applied in order: an edit that
// keeps a large file's tail (and its holes) without holding the file in memory. Not for standard
// output.
OutputResult writeEditedCopy(const OutputTarget& target, int source, std::span<const FileWrite> writes);

}  // namespace s2draw
