#pragma once
// The picture that import and make read, by its name: a PNG, or with --raw a RAW of the dialogue's
// layouts.
#include <optional>
#include <string>

#include "codecs/RawLayout.h"
#include "image/InputPicture.h"

namespace s2draw {

// The failure line ("s2draw: NAME: reason"), or nothing when the picture is read.
std::optional<std::string> readPictureFile(const std::string& path, std::optional<OutputKind> raw, InputPicture& picture);

}  // namespace s2draw
