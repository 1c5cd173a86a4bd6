#pragma once
// PNGs of every colour type and bit depth, written by libpng: the pictures that a user's editor
// may save, for the reader that import and make use.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace s2draw::test {

struct PngContent {
    std::uint32_t width = 512;
    std::uint32_t height = 512;
    int colorType = 3;  // PNG_COLOR_TYPE_*: 0 gray, 2 RGB, 3 indexed, 4 gray + alpha, 6 RGBA
    int bitDepth = 8;
    std::vector<std::uint16_t> samples;  // width * height * channels, each below 2^bitDepth
    std::vector<std::array<std::uint8_t, 3>> palette;  // indexed only
    bool interlaced = false;
};

std::string writePngWithLibpng(const PngContent& content);

// An indexed PNG (convert's, a sheet's) turned into an RGB PNG, or into a 16-bit RGBA one, as an
// editor saves it.
std::string asRgbPng(const std::string& indexedPng, bool wide);

}  // namespace s2draw::test
