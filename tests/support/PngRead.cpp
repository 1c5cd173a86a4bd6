/*
 * Reads a PNG back in two independent ways into the same PngImage, so that a test can compare
 * them. The libpng way works in memory: callbacks feed it the bytes, and an error jumps back into
 * the reading function. The Pillow way runs a Python script that leaves its findings in temporary
 * files, which are then read and parsed. Both report a failed read through the error field instead
 * of throwing.
 */
#include "support/PngRead.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/CommandRun.h"
#include "support/TempDir.h"

namespace s2draw::test {

namespace {

// Holds a reference only, so the file's bytes must outlive the read; at is the offset of the next
// byte to hand out.
struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep into, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return, so nothing is copied when fewer than count bytes are left.
    if (reader->at + count > reader->bytes.size()) png_error(png, "the file ends early");
    std::memcpy(into, reader->bytes.data() + reader->at, count);
    reader->at += count;
}

// libpng requires that an error handler never returns. The message is stored first, because the
// jump lands in readPngWithLibpng, which has only the image to tell what happened.
void fail(png_structp png, png_const_charp message) {
    static_cast<PngImage*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void warn(png_structp, png_const_charp) {}

}  // namespace

PngImage readPngWithLibpng(const std::string& fileBytes) {
    PngImage image;
    Reader reader{fileBytes};
    // The image goes in as the error pointer, which is where fail finds it again.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &image, fail, warn);
    png_infop info = png_create_info_struct(png);
    // Returns 0 at first; an error in a libpng call below comes back here with 1. The image then
    // keeps whatever was filled in before the error.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (image.error.empty()) image.error = "failed";
        return image;
    }
    png_set_read_fn(png, &reader, readBytes);
    png_read_info(png, info);
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    image.bitDepth = png_get_bit_depth(png, info);
    image.colorType = png_get_color_type(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0) {
        for (int i = 0; i < count; ++i) image.palette.push_back({colors[i].red, colors[i].green, colors[i].blue});
    }
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Row y starts at y * rowBytes: with 512 pixels of one byte each, row 2 starts at byte 1024.
    image.pixels.resize(rowBytes * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) png_read_row(png, &image.pixels[y * rowBytes], nullptr);
    png_read_end(png, nullptr);  // checks the CRCs and the stream's end
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::optional<PngImage> readPngWithPillow(const std::string& path) {
    // Debian's own Python: a python3 of another install earlier on PATH may lack Pillow.
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) return std::nullopt;
    // The script's results come back through three files, so the pixel and palette bytes need no
    // parsing and no shell touches them.
    TempDir dir;
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "open(sys.argv[2], 'w').write(f'{im.mode} {im.width} {im.height}')\n"
        "open(sys.argv[3], 'wb').write(im.tobytes())\n"
        "open(sys.argv[4], 'wb').write(bytes(im.getpalette() or []))\n";
    writeFile(dir / "read.py", script);
    const std::string command = "/usr/bin/python3 " + shellQuoted((dir / "read.py").string()) + " " + shellQuoted(path) +
                                " " + shellQuoted((dir / "facts").string()) + " " +
                                shellQuoted((dir / "pixels").string()) + " " + shellQuoted((dir / "palette").string());
    PngImage image;
    if (std::system(command.c_str()) != 0) {
        image.error = "Pillow could not read it";
        return image;
    }
    const std::string facts = readFile(dir / "facts");
    // Mode P is Pillow's palette mode with one byte per pixel. For other modes colorType and
    // bitDepth stay 0.
    if (facts.rfind("P ", 0) == 0) {
        image.colorType = PNG_COLOR_TYPE_PALETTE;
        image.bitDepth = 8;
    }
    unsigned width = 0, height = 0;
    // Parsing starts at the space after the mode, which may have more than one letter: for "P 512
    // 512" that is offset 1, and %u skips the space.
    std::sscanf(facts.c_str() + facts.find(' '), "%u %u", &width, &height);
    image.width = width;
    image.height = height;
    const std::string pixels = readFile(dir / "pixels");
    image.pixels.assign(pixels.begin(), pixels.end());
    const std::string palette = readFile(dir / "palette");
    // A step needs three whole bytes, so a remainder of one or two is dropped: 768 bytes give 256
    // colours, the last from offset 765. A picture without a palette leaves an empty file and no
    // colours.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3) {
        image.palette.push_back({static_cast<std::uint8_t>(palette[i]), static_cast<std::uint8_t>(palette[i + 1]),
                                 static_cast<std::uint8_t>(palette[i + 2])});
    }
    return image;
}

}  // namespace s2draw::test
