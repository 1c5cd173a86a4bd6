/*
 * Reads whole files and pictures into memory and puts finished bytes under an output name. The
 * functions that touch files report a failure as a complete line with the file's name in it, and
 * return nothing on success. A picture passes from readWholeFile to the decoder that the raw kind
 * selects. Writing goes through an OutputFile that is committed only while no termination signal
 * is pending; such a signal ends the process here and does not return to the caller.
 */
#include "commands/PictureFiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "commands/Messages.h"
#include "commands/OutputChecks.h"
#include "codecs/PngReader.h"
#include "codecs/RawReader.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Signals.h"
#include "base/StopRequest.h"

namespace s2draw {

std::optional<std::string> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    InputFile file(path);
    int error = file.error();
    if (error == 0 && !file.isStream()) {
        bytes.resize(file.size());
        error = file.readAt(0, bytes);
    }
    // A pipe or a device: read on until a read reaches past what it gave before it ended.
    constexpr std::size_t Chunk = 1 << 20;
    // For 1.5 MiB from a pipe, the first round fills 1048576 bytes and goes on; the second grows
    // the buffer to 2097152, finds size() at 1572864, cuts the buffer to that and stops. A stream
    // of exactly one chunk takes a second round, which adds nothing.
    while (error == 0 && file.isStream()) {
        const std::size_t start = bytes.size();
        bytes.resize(start + Chunk);
        error = file.readAt(start, std::span(bytes).subspan(start));
        if (file.size() < bytes.size()) {
            bytes.resize(static_cast<std::size_t>(file.size()));
            break;
        }
    }
    // An error can leave part of the content, or zeros, in bytes, so a caller must not use them
    // after a failure.
    if (error != 0) return failureLine(path, systemReason(error));
    return std::nullopt;
}

std::optional<std::string> readPictureFile(const std::string& path, std::optional<OutputKind> raw, InputPicture& picture) {
    std::vector<std::uint8_t> bytes;
    if (auto failure = readWholeFile(path, bytes)) return failure;
    PictureReading reading = raw ? readRaw(bytes, *raw) : readPng(bytes);
    if (!reading.problem.empty()) return failureLine(path, reading.problem);
    // Assigned only once decoding succeeded, so a failure leaves the caller's picture as it was.
    picture = std::move(reading.picture);
    return std::nullopt;
}

std::optional<OutputKind> rawKindOf(const std::string& name) {
    if (name == "gray") return OutputKind::Gray8;
    if (name == "rgb") return OutputKind::Rgb24;
    // Nothing is also what readPictureFile takes to mean a PNG, so an unknown name has to be told
    // apart before the result is passed there.
    return std::nullopt;
}

std::optional<std::string> outputRefusalLine(const std::string& output, bool force, const std::vector<std::string>& inputs) {
    std::vector<std::string> named;
    for (const std::string& input : inputs) {
        if (!input.empty()) named.push_back(input);
    }
    if (auto reason = outputRefusal(output, force, inputIdentities(named))) return failureLine(output, *reason);
    return std::nullopt;
}

std::optional<std::string> putOutput(const std::string& output, const std::vector<std::uint8_t>& bytes, bool replace,
                                     const std::string& keepModeOf) {
    // The mode is taken before the commit, because keepModeOf may be the very file that the commit
    // replaces.
    std::error_code statusError;
    const auto status = keepModeOf.empty() ? std::filesystem::file_status{}
                                           : std::filesystem::status(keepModeOf, statusError);
    int error = 0;
    {
        // The inner block ends file's life before the signal is handled, since a process that dies
        // of a signal runs no destructors.
        OutputFile file(output);
        error = file.error();
        if (error == 0) error = file.write(bytes);
        if (error == 0 && !pendingSignal()) error = file.commit(replace);
    }
    if (const int signal = pendingSignal()) dieOfSignal(signal);  // the temporary file is gone
    // Without replace, a name that was taken after the earlier check still ends here, with the
    // same words as that check.
    if (error == EEXIST) return failureLine(output, OutputExists);
    if (error != 0) return failureLine(output, systemReason(error));
    // If the old mode could not be read, the output keeps the one it was created with.
    if (!keepModeOf.empty() && !statusError) {
        std::error_code ignored;  // the bytes are in place; a mode that cannot be kept is the file system's way
        std::filesystem::permissions(output, status.permissions(), ignored);
    }
    return std::nullopt;
}

}  // namespace s2draw
