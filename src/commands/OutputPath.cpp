#include "commands/OutputPath.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "base/StopRequest.h"
#include "commands/Messages.h"

namespace s2draw {

namespace {

OutputResult stopped() { return {.failure = {}, .stopped = true}; }

// The write is done: a signal from here on comes too late to stop anything of the run's last output.
OutputResult written(const OutputTarget& target) {
    if (target.last) forgetSignal();
    return {};
}

OutputResult toStandardOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes) {
    const int error = writeAll(STDOUT_FILENO, bytes);
    if (error == 0) return written(target);
    if (pendingSignal()) return stopped();
    return {.failure = standardOutputFailure(systemReason(error))};
}

}  // namespace

std::optional<std::string> outputRefusalLine(const OutputTarget& target,
                                             std::span<const std::optional<FileIdentity>> inputs) {
    if (target.name == StandardStreamName) {
        if (auto refusal = standardOutputRefusal(target.force, target.holds, inputs)) return standardOutputFailure(*refusal);
        return std::nullopt;
    }
    if (auto refusal = outputRefusal(target.name, target.replace, inputs)) return failureLine(target.name, *refusal);
    return std::nullopt;
}

OutputResult writeOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes) {
    if (pendingSignal()) return stopped();
    if (target.name == StandardStreamName) return toStandardOutput(target, bytes);
    std::error_code statusError;
    const auto status = target.replace ? std::filesystem::status(target.name, statusError) : std::filesystem::file_status{};
    int error = 0;
    {
        OutputFile file(target.name);
        error = file.error();
        if (error == 0) error = file.write(bytes);
        if (error == 0 && pendingSignal()) return stopped();  // the temporary file goes with file
        if (error == 0) error = file.commit(target.replace);
    }
    if (error == 0) {
        if (target.replace && !statusError && std::filesystem::exists(status)) {
            std::error_code ignored;  // the bytes are in place; a mode that cannot be kept is the file system's way
            std::filesystem::permissions(target.name, status.permissions(), ignored);
        }
        return written(target);
    }
    if (pendingSignal()) return stopped();  // a write that the signal interrupted
    if (error == EEXIST) return {.failure = failureLine(target.name, OutputExists)};
    return {.failure = failureLine(target.name, systemReason(error))};
}

}  // namespace s2draw
