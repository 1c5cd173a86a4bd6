#pragma once
// The reader of the RAW pictures that import and make take with --raw.
#include <cstdint>
#include <span>

#include "image/InputPicture.h"
#include "codecs/RawLayout.h"

namespace s2draw {

// A RAW file of one of the dialogue's layouts: the leading area, then the pixels. Its size must be
// exactly that of the layout, so that an RGB file read as gray (or the reverse) is refused.
PictureReading readRaw(std::span<const std::uint8_t> file, OutputKind kind);

}  // namespace s2draw
