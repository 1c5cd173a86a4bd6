#pragma once
// `s2draw convert [OPTIONS] FILE...`: each screen file to an indexed PNG (its colour indices as
// pixels, its 256 colours as the palette) or to the bytes that the dialogue writes into a fresh RAW
// file of either kind, with no dialogue. Several files convert in parallel on a fixed number of
// workers, each holding one file at a time, so memory stays bounded whatever the number of files.
#include <array>

#include "codecs/PngWriter.h"
#include "format/ScreenPicture.h"

namespace s2draw {

int runConvertCommand(int argc, char** argv);

// The palette of convert's PNG of a picture: its colour words each as the RGB RAW kind gives them
// (each component times 8), or with fullRange as (v << 3) | (v >> 2).
std::array<Rgb, PngWriter::PaletteSize> pngPalette(const ScreenPicture& picture, bool fullRange = false);

}  // namespace s2draw
