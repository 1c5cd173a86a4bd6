/*
 * Decodes a picture from bytes or from a named file, as a PNG or as the given raw kind.
 * readPictureBytes returns a bare reason, empty on success, and readPictureFile puts the file's
 * name before it.
 */
#include "commands/PictureInput.h"

#include <cstdint>
#include <vector>

#include "codecs/PngReader.h"
#include "codecs/RawFile.h"
#include "commands/EditMessages.h"
#include "commands/Messages.h"
#include "commands/ScreenFileLoading.h"

namespace s2draw {

std::string readPictureBytes(std::span<const std::uint8_t> bytes, std::optional<RawKind> raw, InputPicture& picture) {
    PictureReading reading = raw ? readRawFile(bytes, *raw) : readPng(bytes);
    if (!reading.problem.empty()) {
        // A RAW given as a PNG is told by its size, which no PNG of 512 x 512 pixels has by chance.
        for (const auto kind : {RawKind::Gray8, RawKind::Rgb24}) {
            // Tried only after readPng has failed, so a valid PNG that happens to have this size
            // is still read as a PNG.
            if (!raw && bytes.size() == static_cast<std::size_t>(freshImageSize(kind))) {
                return rawWithoutOptionReason(kind == RawKind::Gray8 ? "gray" : "rgb");
            }
        }
        return reading.problem;
    }
    // Reached only without a problem; on failure the caller's picture is left untouched.
    picture = std::move(reading.picture);
    return {};
}

std::optional<std::string> readPictureFile(const std::string& path, std::optional<RawKind> raw, InputPicture& picture) {
    std::vector<std::uint8_t> bytes;
    if (auto failure = readWholeFile(path, bytes)) return failure;
    if (const std::string problem = readPictureBytes(bytes, raw, picture); !problem.empty()) return failureLine(path, problem);
    return std::nullopt;
}

}  // namespace s2draw
