#pragma once
// The bytes of a fresh RAW file of either kind, as the dialogue writes them into a file that held
// nothing: the leading area as zeros, then every pixel at its place in the RAW layout.
#include <cstdint>
#include <vector>

#include "codecs/RawLayout.h"
#include "format/ScreenPicture.h"

namespace s2draw {

// Replaces out with the whole file: freshImageSize(kind) bytes.
void rawImage(OutputKind kind, const ScreenPicture& picture, std::vector<std::uint8_t>& out);

}  // namespace s2draw
