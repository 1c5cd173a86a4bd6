/*
 * Writes bytes or text straight to the standard output descriptor; a caller has only to turn false
 * into its exit status, since the reason is already printed.
 */
#include "commands/StandardOutput.h"

#include <cstdio>
#include <unistd.h>

#include "commands/Messages.h"
#include "platform/OutputFile.h"

namespace s2draw {

bool writeToStandardOutput(std::span<const std::uint8_t> bytes) {
    const int error = writeAll(STDOUT_FILENO, bytes);
    if (error == 0) return true;
    std::fputs(standardOutputFailure(systemReason(error)).c_str(), stderr);
    return false;
}

bool writeToStandardOutput(std::string_view text) {
    return writeToStandardOutput({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace s2draw
