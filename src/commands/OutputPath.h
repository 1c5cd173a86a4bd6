#pragma once
// The one way every command puts out a result: to a file, written whole to a temporary file and
// given the name only then (platform/OutputFile), or to standard output for the name "-". The
// checks before the work (commands/OutputChecks) and the handling of a termination signal are the
// same for every command:
//  - a signal that comes before the output has its name stops it: the temporary file goes, nothing
//    is reported for it, and the command returns, so that the run ends through its end sequence
//    and then dies of the signal (as the shell expects);
//  - once the output has its name, the write is done: a signal that comes later no longer makes the
//    run a killed one, and the command ends with its summary and exit 0.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/OutputChecks.h"

namespace s2draw {

struct OutputTarget {
    std::string name;          // "-": standard output
    bool replace = false;      // an existing file of the name may be replaced (--force, in place)
    bool force = false;        // --force: what is refused only to be safe is done all the same
    std::string_view holds;    // what the output holds, as a refusal says it ("a picture")
    // The run's last output: once it has its name, a later signal does not end the run as killed.
    bool last = true;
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

// Writes bytes to the target.
OutputResult writeOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes);

}  // namespace s2draw
