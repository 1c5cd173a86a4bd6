#include "codecs/PngWriter.h"

#include <libdeflate.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "codecs/TileRowBytes.h"

namespace s2draw {

namespace {

constexpr std::size_t RowBytes = 1 + PngWriter::Side;  // the filter type byte, then the pixels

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
    ByteCounts counts;
    counts.add(bytes);
    double bits = 0;
    const auto total = static_cast<double>(bytes.size());
    for (const std::uint32_t count : counts.totals()) {
        if (count == 0) continue;
        const double share = static_cast<double>(count) / total;
        bits -= share * std::log2(share);
    }
    return bits;
}

constexpr std::uint64_t LowBits = 0x0101010101010101u;
constexpr std::uint64_t HighBits = 0x8080808080808080u;

// 1 in each byte where a and b hold the same byte, 0 in the others.
std::uint64_t sameBytes(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t x = a ^ b;
    const std::uint64_t nonzero = ((x & ~HighBits) + ~HighBits) | x;  // the high bit of every byte not 0
    return (~nonzero >> 7) & LowBits;
}

// The sum of the bytes of counts, each at most 255.
std::size_t byteSum(std::uint64_t counts) {
    constexpr std::uint64_t Pairs = 0x00FF00FF00FF00FFu;
    const std::uint64_t halves = (counts & Pairs) + ((counts >> 8) & Pairs);  // four sums of 16 bits
    return static_cast<std::size_t>((halves * 0x0001000100010001u) >> 48);
}

// How many pixels equal the one to their left (from each row's ninth pixel on) or the one above,
// in a picture width pixels across (a multiple of 8). A row is counted in stretches of 512 pixels,
// so that no byte of the counts passes 2 x 64.
std::size_t alikeNeighbours(std::span<const std::uint8_t> indices, std::size_t width) {
    constexpr std::size_t Stretch = 512;
    const std::size_t height = indices.size() / width;
    std::size_t alike = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &indices[y * width];
        for (std::size_t start = 0; start < width; start += Stretch) {
            const std::size_t end = std::min(width, start + Stretch);
            std::uint64_t counts = 0;  // each byte at most 2 x 64
            for (std::size_t x = std::max<std::size_t>(start, 8); x < end; x += 8) {
                counts += sameBytes(load8(row + x), load8(row + x - 1));
            }
            if (y > 0) {
                for (std::size_t x = start; x < end; x += 8) counts += sameBytes(load8(row + x), load8(row + x - width));
            }
            alike += byteSum(counts);
        }
    }
    return alike;
}

}  // namespace

PngWriter::PngWriter() : store_(libdeflate_alloc_compressor(0)), rows_(RowBytes * Side), lastSeen_(TileRowSlots) {
    if (!store_) throw std::bad_alloc();
}
PngWriter::~PngWriter() = default;
PngWriter::PngWriter(PngWriter&&) noexcept = default;
PngWriter& PngWriter::operator=(PngWriter&&) noexcept = default;

void PngWriter::FreeCompressor::operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
}

// The encoding from two looks at the picture, the cheaper first. Figures are from pictures of drawn
// art, of flat 32-byte runs of random colours and of random patterns (bench/batch.sh), whose
// streams must come out no more than 1 % larger than zlib's default level makes them.
//
// 1. Whether neighbours are alike: random indices equal their neighbour once in 256 times, a
//    picture with flat areas or runs far more often (a run of 8 has 7 of 8 pixels equal to the
//    left one). Where at least 1 in 20 are, TileDeflate looks at every byte, where runs and the row
//    above give matches: 0.75-0.85 of zlib's size in a third of its time.
// 2. Where fewer are, the only matches to find are whole tile rows that repeat, and the codes of
//    the values' counts. What they could save at most: a repeated tile row whose last use is
//    within the window costs about 3 bytes in place of 8, and values of uneven counts save
//    8 - entropy bits each. Under 1 % in all the picture is stored (a picture of random patterns
//    over 2 MB: compression would cost a millisecond for that 1 %); otherwise TileDeflate looks
//    at the tile rows' starts alone (random patterns over 256 KB, where every tenth tile row
//    repeats: zlib's size, at a fifth of the time of libdeflate's fastest level).
PngEncoding PngWriter::encodingFor(std::span<const std::uint8_t, PixelCount> indices) {
    return encodingFor(indices, Side);
}

PngEncoding PngWriter::encodingFor(std::span<const std::uint8_t> indices, std::size_t width) {
    const std::size_t pixels = indices.size();
    if (alikeNeighbours(indices, width) * 20 >= 2 * pixels) return PngEncoding::EveryByte;
    std::fill(lastSeen_.begin(), lastSeen_.end(), 0);
    std::size_t repeats = 0;
    for (std::size_t at = 0; at < pixels; at += TileRowBytes) {
        std::uint32_t& slot = lastSeen_[tileRowSlot(load8(&indices[at]))];
        if (slot != 0) {
            const std::size_t before = slot - 1;
            // Distances in the stream, where every row has its filter type byte in front.
            const std::size_t distance = at + at / width - (before + before / width);
            repeats += distance <= DeflateWindow && std::memcmp(&indices[before], &indices[at], TileRowBytes) == 0;
        }
        slot = static_cast<std::uint32_t>(at + 1);
    }
    const double tileRows = static_cast<double>(pixels / TileRowBytes);
    const double saving = (8 - entropyBits(indices)) / 8 + 5.0 / 8 * static_cast<double>(repeats) / tileRows;
    return saving < 0.01 ? PngEncoding::Stored : PngEncoding::TileRows;
}

std::span<const std::uint8_t> PngWriter::encode(std::span<const std::uint8_t, PixelCount> indices,
                                                 std::span<const Rgb, ColorCount> palette) {
    return encode(indices, Side, Side, encodingFor(indices), palette);
}

std::span<const std::uint8_t> PngWriter::encode(std::span<const std::uint8_t> indices, std::size_t width,
                                                 std::size_t height, std::span<const Rgb, ColorCount> palette) {
    return encode(indices, width, height, encodingFor(indices, width), palette);
}

std::span<const std::uint8_t> PngWriter::encode(std::span<const std::uint8_t> indices, std::size_t width,
                                                 std::size_t height, PngEncoding encoding,
                                                 std::span<const Rgb, ColorCount> palette) {
    const std::size_t rowBytes = 1 + width;  // the filter type byte, then the pixels
    rows_.resize(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y) {
        rows_[y * rowBytes] = 0;  // filter type None
        std::memcpy(&rows_[y * rowBytes + 1], &indices[y * width], width);
    }

    // Width, height, bit depth 8, colour type 3 (palette), compression, filter and interlace 0.
    std::array<std::uint8_t, 13> header{0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        header[k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
        header[4 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
    }
    std::array<std::uint8_t, 3 * ColorCount> colors;
    for (std::size_t i = 0; i < ColorCount; ++i) {
        colors[3 * i] = palette[i].red;
        colors[3 * i + 1] = palette[i].green;
        colors[3 * i + 2] = palette[i].blue;
    }
    static constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file_.assign(Signature.begin(), Signature.end());
    appendChunk(file_, "IHDR", header);
    appendChunk(file_, "PLTE", colors);

    // The stream is made straight into the IDAT chunk's place: no second buffer of its size.
    const std::size_t lengthAt = file_.size();
    const std::size_t storedBound = libdeflate_zlib_compress_bound(store_.get(), rows_.size());
    std::size_t size = 0;
    if (encoding != PngEncoding::Stored) {
        file_.resize(lengthAt + 8);
        tiles_.append(rows_, rowBytes,
                      encoding == PngEncoding::TileRows ? TileDeflate::Look::TileRowStarts : TileDeflate::Look::EveryByte,
                      file_);
        size = file_.size() - (lengthAt + 8);
        if (size >= storedBound) size = 0;  // never larger than the stored stream, whatever the picture
    }
    if (size == 0) {
        file_.resize(lengthAt + 8 + storedBound);
        size = libdeflate_zlib_compress(store_.get(), rows_.data(), rows_.size(), &file_[lengthAt + 8], storedBound);
        if (size == 0) throw std::bad_alloc();  // the bound is libdeflate's own: cannot happen
        file_.resize(lengthAt + 8 + size);
    }
    for (int k = 0; k < 4; ++k) file_[lengthAt + k] = static_cast<std::uint8_t>(size >> (24 - 8 * k));
    std::memcpy(&file_[lengthAt + 4], "IDAT", 4);
    appendWord(file_, libdeflate_crc32(0, &file_[lengthAt + 4], size + 4));
    appendChunk(file_, "IEND", {});
    return file_;
}

}  // namespace s2draw
