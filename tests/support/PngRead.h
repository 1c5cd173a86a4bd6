#pragma once
// A PNG read back by libpng, and by Pillow (Debian's python3-pil) as a reader that shares no code
// with ours: the header's facts, the pixels as stored and the palette.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s2draw::test {

struct PngImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    std::vector<std::uint8_t> pixels;                 // one byte per pixel, row by row
    std::vector<std::array<std::uint8_t, 3>> palette;  // as the PLTE chunk holds it
    std::string error;                                // libpng's complaint, when it failed
};

PngImage readPngWithLibpng(const std::string& fileBytes);

// nullopt when Debian's Python with Pillow is not there (the caller skips).
std::optional<PngImage> readPngWithPillow(const std::string& path);

}  // namespace s2draw::test
