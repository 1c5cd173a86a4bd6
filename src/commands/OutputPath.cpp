#include "commands/OutputPath.h"

#include <cerrno>
#include <functional>
#include <unistd.h>

#include "base/StopRequest.h"
#include "commands/Messages.h"
#include "platform/Signals.h"

namespace s2draw {

namespace {

OutputResult stopped() { return {.failure = {}, .stopped = true}; }

OutputResult failed(std::string line) { return {.failure = std::move(line), .stopped = false}; }

// The write is done: a signal from here on comes too late to stop anything of the run.
OutputResult written(const OutputTarget& target) {
    if (target.last) settleAfterLastOutput();
    return {};
}

OutputResult toStandardOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes) {
    const int error = writeAll(STDOUT_FILENO, bytes);
    if (error == 0) return written(target);
    if (pendingSignal()) return stopped();
    return failed(standardOutputFailure(systemReason(error)));
}

OutputResult toFile(const OutputTarget& target, const std::function<int(OutputFile&)>& fill) {
    // The file that the output replaces is locked until the new content has its name, so that an
    // edit of it (which reads it under the lock) is never lost, and it hands on its owner and mode.
    // A file that this user may neither read nor write cannot be locked; it is replaced unlocked,
    // as no run can edit it.
    std::optional<FileLock> ownLock;
    const FileLock* lock = target.lock;
    std::optional<FileOwnership> keep = lock && lock->held() ? lock->ownership() : std::nullopt;
    if (!lock && target.replace && nameUse(target.name) == NameUse::File) {
        ownLock.emplace(target.name);
        if (const int error = ownLock->error(); error == 0) {
            lock = &*ownLock;
            keep = ownLock->ownership();
        } else if (error == EACCES) {
            keep = ownershipOf(target.name);
        } else if (error != ENOENT) {  // gone meanwhile: a new file, then
            return pendingSignal() ? stopped() : failed(failureLine(target.name, systemReason(error)));
        }
    }
    int error = 0;
    {
        OutputFile file(target.name, keep);
        error = file.error();
        if (error == 0) error = fill(file);
        if (error == 0 && pendingSignal()) return stopped();  // the temporary file goes with file
        if (error == 0) error = file.commit(target.replace);
    }
    if (error == 0) return written(target);
    if (pendingSignal()) return stopped();  // a write that the signal interrupted
    if (error == EEXIST) return failed(failureLine(target.name, OutputExists));
    if (error == EPERM && keep) return failed(failureLine(target.name, OwnerCannotBeKept));
    return failed(failureLine(target.name, systemReason(error)));
}

}  // namespace

void settleAfterLastOutput() {
    ignoreTerminationSignals();
    forgetSignal();  // one that came before is too late as well
}

std::optional<std::string> outputRefusalLine(const OutputTarget& target,
                                             std::span<const std::optional<FileIdentity>> inputs) {
    if (target.name == StandardStreamName) {
        if (auto refusal = standardOutputRefusal(target.force, target.holds, inputs)) return standardOutputFailure(*refusal);
        return std::nullopt;
    }
    if (auto refusal = outputRefusal(target.name, target.replace, target.force, inputs)) {
        return failureLine(target.name, *refusal);
    }
    return std::nullopt;
}

OutputResult writeOutput(const OutputTarget& target, std::span<const std::uint8_t> bytes) {
    if (pendingSignal()) return stopped();
    if (target.name == StandardStreamName) return toStandardOutput(target, bytes);
    return toFile(target, [bytes](OutputFile& file) { return file.write(bytes); });
}

OutputResult writeEditedCopy(const OutputTarget& target, int source, std::span<const FileWrite> writes) {
    if (pendingSignal()) return stopped();
    return toFile(target, [source, writes](OutputFile& file) { return file.writeCopy(source, writes); });
}

}  // namespace s2draw
