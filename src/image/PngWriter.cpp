#include "image/PngWriter.h"

#include <libdeflate.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

namespace s2draw {

namespace {

// Level 9 of libdeflate compresses drawn art to about 0.8 times what zlib's default level gives
// (level 6 to 1.2 times, a little faster); levels 10 and above take ten times longer for no gain.
constexpr int CompressionLevel = 9;
constexpr int ProbeLevel = 1;
constexpr std::size_t RowBytes = 1 + PngWriter::Side;  // the filter type byte, then the pixels

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Compressor makeCompressor(int level) {
    Compressor compressor(libdeflate_alloc_compressor(level));
    if (!compressor) throw std::bad_alloc();
    return compressor;
}

void appendWord(std::vector<std::uint8_t>& out, std::uint32_t word) {
    out.push_back(static_cast<std::uint8_t>(word >> 24));
    out.push_back(static_cast<std::uint8_t>(word >> 16));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
    out.push_back(static_cast<std::uint8_t>(word));
}

// Length, type, data and the CRC of type and data.
void appendChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    appendWord(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    appendWord(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

// Bits of information per byte, from how often each value occurs.
double entropyBits(std::span<const std::uint8_t> bytes) {
    // Four tables taken in turn, so that a run of one value does not wait on its own count.
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    std::size_t i = 0;
    for (; i + 4 <= bytes.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) ++tables[k][bytes[i + k]];
    }
    for (; i < bytes.size(); ++i) ++tables[0][bytes[i]];
    std::array<std::size_t, 256> counts{};
    for (const auto& table : tables) {
        for (std::size_t value = 0; value < 256; ++value) counts[value] += table[value];
    }
    double bits = 0;
    const auto total = static_cast<double>(bytes.size());
    for (const std::size_t count : counts) {
        if (count == 0) continue;
        const double share = static_cast<double>(count) / total;
        bits -= share * std::log2(share);
    }
    return bits;
}

}  // namespace

struct PngWriter::Compressors {
    Compressor best = makeCompressor(CompressionLevel);
    Compressor probe = makeCompressor(ProbeLevel);
    Compressor store = makeCompressor(0);
};

PngWriter::PngWriter() : compressors_(std::make_unique<Compressors>()), rows_(RowBytes * Side) {}
PngWriter::~PngWriter() = default;
PngWriter::PngWriter(PngWriter&&) noexcept = default;
PngWriter& PngWriter::operator=(PngWriter&&) noexcept = default;

namespace {

// Random pixels cost a full compression (several milliseconds) to come out no smaller, so a picture
// that looks random is stored. It must look so twice: nearly 8 bits per byte by the count of its
// values, and no gain when samples of its rows are compressed, which a repeated random tile would
// show; anything with flat areas fails the first test at once.
bool looksIncompressible(std::span<const std::uint8_t> rows, libdeflate_compressor* probe) {
    if (entropyBits(rows) < 7.9) return false;
    constexpr std::size_t SampleBytes = 32 * RowBytes;
    std::array<std::uint8_t, SampleBytes> out;  // a sample that does not fit gains nothing (size 0)
    for (const std::size_t row : {112u, 368u}) {
        const auto sample = rows.subspan(row * RowBytes, SampleBytes);
        const std::size_t size = libdeflate_deflate_compress(probe, sample.data(), sample.size(), out.data(), out.size());
        if (size != 0 && size * 100 < sample.size() * 98) return false;
    }
    return true;
}

}  // namespace

std::span<const std::uint8_t> PngWriter::encode(std::span<const std::uint8_t, PixelCount> indices,
                                                 std::span<const Rgb, PaletteSize> palette) {
    for (std::size_t y = 0; y < Side; ++y) {
        rows_[y * RowBytes] = 0;  // filter type None
        std::memcpy(&rows_[y * RowBytes + 1], &indices[y * Side], Side);
    }

    // Width, height, bit depth 8, colour type 3 (palette), compression, filter and interlace 0.
    const std::array<std::uint8_t, 13> header{0, 0, Side >> 8, Side & 0xFF, 0, 0, Side >> 8, Side & 0xFF, 8, 3, 0, 0, 0};
    std::array<std::uint8_t, 3 * PaletteSize> colors;
    for (std::size_t i = 0; i < PaletteSize; ++i) {
        colors[3 * i] = palette[i].red;
        colors[3 * i + 1] = palette[i].green;
        colors[3 * i + 2] = palette[i].blue;
    }
    static constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file_.assign(Signature.begin(), Signature.end());
    appendChunk(file_, "IHDR", header);
    appendChunk(file_, "PLTE", colors);

    // The stream is compressed straight into the IDAT chunk's place: no second buffer of its size.
    libdeflate_compressor* compressor =
        looksIncompressible(rows_, compressors_->probe.get()) ? compressors_->store.get() : compressors_->best.get();
    const std::size_t lengthAt = file_.size();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rows_.size());
    file_.resize(lengthAt + 8 + bound);
    const std::size_t size =
        libdeflate_zlib_compress(compressor, rows_.data(), rows_.size(), &file_[lengthAt + 8], bound);
    if (size == 0) throw std::bad_alloc();  // the bound is libdeflate's own: cannot happen
    file_.resize(lengthAt + 8 + size);
    for (int k = 0; k < 4; ++k) file_[lengthAt + k] = static_cast<std::uint8_t>(size >> (24 - 8 * k));
    std::memcpy(&file_[lengthAt + 4], "IDAT", 4);
    appendWord(file_, libdeflate_crc32(0, &file_[lengthAt + 4], size + 4));
    appendChunk(file_, "IEND", {});
    return file_;
}

}  // namespace s2draw
