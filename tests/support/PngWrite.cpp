/*
 * Encodes PNGs in memory with libpng, appending the finished bytes to a string. Samples come in
 * unpacked, one 16-bit value per channel, and are laid out as byte rows before libpng packs,
 * interlaces and compresses them. The RGB conversion reads an indexed PNG back, replaces its
 * indices by palette colours and goes through the same writer. A libpng error while writing comes
 * out as a runtime_error.
 */
#include "support/PngWrite.h"

#include "support/PngRead.h"

#include <png.h>

#include <stdexcept>

namespace s2draw::test {

namespace {

void append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), count);
}

// Given to libpng although a string needs no flushing: with a null here libpng would use its
// default, which treats the io pointer as a FILE.
void flush(png_structp) {}

int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

}  // namespace

std::string writePngWithLibpng(const PngContent& content) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given above, so libpng reports an error by jumping back to this point
    // with a non-zero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_check_for_invalid_index(png, 0);  // a picture with an index past its palette is a case too
    png_set_IHDR(png, info, content.width, content.height, content.bitDepth, content.colorType,
                 content.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const auto& c : content.palette) palette.push_back({c[0], c[1], c[2]});
    if (content.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    if (content.bitDepth < 8) png_set_packing(png);  // one byte per sample in, packed out

    const int channels = channelsOf(content.colorType);
    // Counts samples, not pixels: an RGBA row 512 wide has 2048 samples, which take 4096 bytes at
    // 16 bits.
    const std::size_t perRow = std::size_t{content.width} * static_cast<std::size_t>(channels);
    const std::size_t bytesPerSample = content.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(content.height, std::vector<png_byte>(perRow * bytesPerSample));
    for (std::uint32_t y = 0; y < content.height; ++y) {
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint16_t sample = content.samples[y * perRow + i];
            if (bytesPerSample == 2) {
                rows[y][2 * i] = static_cast<png_byte>(sample >> 8);  // PNG's order: high byte first
                rows[y][2 * i + 1] = static_cast<png_byte>(sample & 0xFF);
            } else {
                rows[y][i] = static_cast<png_byte>(sample);
            }
        }
    }
    // The whole picture is handed over at once because an interlaced one is written in several
    // passes over the same rows.
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string asRgbPng(const std::string& indexedPng, bool wide) {
    const PngImage image = readPngWithLibpng(indexedPng);
    PngContent content;
    content.width = image.width;
    content.height = image.height;
    content.colorType = wide ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    content.bitDepth = wide ? 16 : 8;
    for (const std::uint8_t index : image.pixels) {
        // Times 257 repeats the byte in both halves, so 0x12 becomes 0x1212 and 255 becomes 65535,
        // full scale.
        for (const std::uint8_t component : image.palette[index]) content.samples.push_back(wide ? component * 257 : component);
        if (wide) content.samples.push_back(0);  // alpha, ignored
    }
    return writePngWithLibpng(content);
}

}  // namespace s2draw::test
