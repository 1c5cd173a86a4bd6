// The PNG side of InputPicture, through libspng: it gives an indexed picture's raw indices and its
// palette (libraries that always expand a palette cannot), and converts the other colour types.
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "codecs/PngReader.h"
#include "codecs/PngRows.h"

namespace s2draw {

namespace {

struct ContextEnd {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

constexpr std::string_view NoMemory = "not enough memory to read it";

// libspng names an allocation that failed inside its inflating by the stream ("IDAT stream error"):
// its allocations (zlib's among them) go through these, which note a failure, so that a reading
// short of memory says so whatever the code that libspng returns.
thread_local bool allocationFailed = false;

void* noting(void* memory) {
    if (!memory) allocationFailed = true;
    return memory;
}
void* allocate(std::size_t size) { return noting(std::malloc(size)); }
void* reallocate(void* memory, std::size_t size) { return noting(std::realloc(memory, size)); }
void* allocateZeroed(std::size_t count, std::size_t size) { return noting(std::calloc(count, size)); }
void release(void* memory) { std::free(memory); }

std::string libraryProblem(int error) {
    if (allocationFailed || error == SPNG_EMEM) return std::string(NoMemory);
    return std::string("not a PNG that can be read (") + spng_strerror(error) + ")";
}

// Indices of bitDepth bits, packed from the high bits of each byte, every row starting a new byte.
void unpackIndices(std::vector<std::uint8_t>& packed, int bitDepth, std::size_t width, std::size_t height,
                   std::vector<std::uint8_t>& values) {
    if (bitDepth == 8) {  // a byte a pixel, the rows one after another: as they are
        values = std::move(packed);
        values.resize(width * height);
        return;
    }
    values.resize(width * height);
    const std::size_t rowBytes = (width * static_cast<std::size_t>(bitDepth) + 7) / 8;
    const unsigned mask = (1u << bitDepth) - 1;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = packed.data() + y * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t bit = x * static_cast<std::size_t>(bitDepth);
            const unsigned shift = 8u - static_cast<unsigned>(bitDepth) - static_cast<unsigned>(bit % 8);
            values[y * width + x] = static_cast<std::uint8_t>((row[bit / 8] >> shift) & mask);
        }
    }
}

// The context set to read file: a chunk is never longer than the file, which is in memory
// already; what the reader keeps of the chunks it unpacks (compressed text, a profile) is bounded,
// so that a few bytes that inflate to gigabytes are refused, not followed. 0 or libspng's error.
int startReading(spng_ctx* png, std::span<const std::uint8_t> file) {
    spng_set_image_limits(png, 1u << 16, 1u << 16);
    const std::size_t longestChunk = std::clamp<std::size_t>(file.size(), 1u << 20, 0x7FFFFFFF);  // the format allows 2^31 - 1
    spng_set_chunk_limits(png, longestChunk, std::size_t{64} << 20);
    spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    return spng_set_png_buffer(png, file.data(), file.size());
}

// Why a picture of the header's size is not taken, or nothing. A sheet of the 4,096 tiles, however
// its cells are laid out, holds fewer pixels than two screens: a larger one is refused before it
// is decoded.
std::string sizeProblem(const spng_ihdr& header, bool anySize) {
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
    if (!anySize && (header.width != ImageSide || header.height != ImageSide)) {
        return "the picture is " + size + "; it must be 512 x 512";
    }
    if (anySize && std::uint64_t{header.width} * header.height > 2 * std::uint64_t{ImageSide} * ImageSide) {
        return "the picture is " + size + ", more than a sheet of tiles can be";
    }
    return {};
}

// The image decoded into decoded in libspng's format; 0 or its error.
int decode(spng_ctx* png, int format, std::vector<std::uint8_t>& decoded) {
    std::size_t size = 0;
    if (int error = spng_decoded_image_size(png, format, &size)) return error;
    decoded.resize(size);
    return spng_decode_image(png, decoded.data(), decoded.size(), format, 0);
}

// An indexed picture: its raw indices and its palette, every index within it. The problem, or
// nothing.
std::string readIndexed(std::span<const std::uint8_t> file, spng_ctx* png, const spng_ihdr& header,
                        InputPicture& picture) {
    spng_plte plte{};
    if (int error = spng_get_plte(png, &plte)) return libraryProblem(error);
    std::vector<std::uint8_t> decoded;
    const std::size_t rowBytes = (std::size_t{header.width} * header.bit_depth + 7) / 8;
    const bool whole = header.interlace_method == SPNG_INTERLACE_NONE &&
                       readPngRows(file, rowBytes, header.height, (header.bit_depth + 7) / 8, decoded);
    if (!whole) {
        if (int error = decode(png, SPNG_FMT_PNG, decoded)) return libraryProblem(error);
    }
    picture.kind = PictureKind::Indexed;
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
        picture.palette.push_back({plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
    }
    const std::size_t width = header.width;
    unpackIndices(decoded, header.bit_depth, width, header.height, picture.values);
    // A palette of as many colours as the bits can name holds every index.
    const std::size_t colours = picture.palette.size();
    if (colours >= std::size_t{1} << header.bit_depth) return {};
    const auto past = std::find_if(picture.values.begin(), picture.values.end(),
                                   [colours](std::uint8_t index) { return index >= colours; });
    if (past == picture.values.end()) return {};
    const auto pixel = static_cast<std::size_t>(past - picture.values.begin());
    return "pixel " + std::to_string(pixel % width) + "," + std::to_string(pixel / width) + ": index " +
           std::to_string(*past) + " is past the palette's " + std::to_string(colours) + " colours";
}

// A gray or colour picture as 8-bit values: 16-bit samples (host-endian from libspng) keep their
// high byte; gray samples of 1, 2 or 4 bits are the levels that they show, widened as PNG means
// them (a 1-bit 1, a 2-bit 3 and a 4-bit 15 are all 255). The problem, or nothing.
std::string readSamples(spng_ctx* png, const spng_ihdr& header, InputPicture& picture) {
    const bool wide = header.bit_depth == 16;
    std::vector<std::uint8_t> decoded;
    if (int error = decode(png, wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGB8, decoded)) return libraryProblem(error);
    const auto sample = [&](std::size_t pixel, std::size_t channel) -> std::uint8_t {
        if (!wide) return decoded[pixel * 3 + channel];
        const auto* words = reinterpret_cast<const std::uint16_t*>(decoded.data());
        return static_cast<std::uint8_t>(words[pixel * 4 + channel] >> 8);
    };
    const std::size_t pixels = std::size_t{header.width} * header.height;
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE || header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA) {
        picture.kind = PictureKind::Gray;
        picture.values.resize(pixels);
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) picture.values[pixel] = sample(pixel, 0);
    } else {
        picture.kind = PictureKind::Color;
        picture.colors.resize(pixels);
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            picture.colors[pixel] = {sample(pixel, 0), sample(pixel, 1), sample(pixel, 2)};
        }
    }
    return {};
}

// The reading, where a buffer of ours that cannot be had throws std::bad_alloc.
PictureReading readPngOrThrow(std::span<const std::uint8_t> file, bool anySize) {
    PictureReading reading;
    allocationFailed = false;
    static spng_alloc allocator{allocate, reallocate, allocateZeroed, release};
    std::unique_ptr<spng_ctx, ContextEnd> context(spng_ctx_new2(&allocator, 0));
    if (!context) {
        reading.problem = NoMemory;
        return reading;
    }
    spng_ctx* png = context.get();
    spng_ihdr header{};
    int error = startReading(png, file);
    if (error == 0) error = spng_get_ihdr(png, &header);
    if (error != 0) {
        reading.problem = libraryProblem(error);
        return reading;
    }
    reading.problem = sizeProblem(header, anySize);
    if (!reading.problem.empty()) return reading;
    InputPicture& picture = reading.picture;
    picture.width = static_cast<int>(header.width);
    picture.height = static_cast<int>(header.height);
    reading.problem = header.color_type == SPNG_COLOR_TYPE_INDEXED ? readIndexed(file, png, header, picture)
                                                                    : readSamples(png, header, picture);
    return reading;
}

PictureReading readPngOfSize(std::span<const std::uint8_t> file, bool anySize) {
    try {
        return readPngOrThrow(file, anySize);
    } catch (const std::bad_alloc&) {
        PictureReading reading;
        reading.problem = NoMemory;
        return reading;
    }
}

}  // namespace

PictureReading readPng(std::span<const std::uint8_t> file) { return readPngOfSize(file, false); }

PictureReading readPngOfAnySize(std::span<const std::uint8_t> file) { return readPngOfSize(file, true); }

}  // namespace s2draw
