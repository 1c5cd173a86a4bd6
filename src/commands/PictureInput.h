#pragma once
// The picture that import and make read, by its name: a PNG, or with --raw a RAW of the dialogue's
// layouts.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codecs/RawFile.h"
#include "image/InputPicture.h"

namespace s2draw {

// The picture of a file's bytes; why not, in the words after "s2draw: NAME: ", or empty when it is
// read. A RAW's bytes without raw are told as such, with the option that reads them.
std::string readPictureBytes(std::span<const std::uint8_t> bytes, std::optional<RawKind> raw, InputPicture& picture);

// The failure line ("s2draw: NAME: reason"), or nothing when the picture is read.
std::optional<std::string> readPictureFile(const std::string& path, std::optional<RawKind> raw, InputPicture& picture);

}  // namespace s2draw
