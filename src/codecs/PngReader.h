#pragma once
// The reader of the PNGs that import and make take, through libspng.
#include <cstdint>
#include <span>

#include "image/InputPicture.h"

namespace s2draw {

// A PNG of 512 x 512 pixels: indexed at any bit depth, grayscale (with or without alpha) or RGB/RGBA,
// at 8 or 16 bits per channel. Alpha is ignored; 16-bit samples keep their high byte, and grayscale
// samples below 8 bits are widened as PNG means them (a 1-bit 1 is 255).
PictureReading readPng(std::span<const std::uint8_t> file);

// The same of any size up to twice a screen's pixels (a sheet of tiles, as wide as its cells): the
// picture's width and height are the PNG's.
PictureReading readPngOfAnySize(std::span<const std::uint8_t> file);

}  // namespace s2draw
