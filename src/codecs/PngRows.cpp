#include "codecs/PngRows.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace s2draw {

namespace {

constexpr std::size_t SignatureBytes = 8;
constexpr std::uint32_t LongestChunk = 0x7FFFFFFF;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The data of the file's IDAT chunks, one after another as the format has them, each checked
// against its CRC: one chunk's data is the file's own bytes, several are joined into joined.
// Empty where a chunk is cut short, a CRC is wrong or there is no IDAT.
std::span<const std::uint8_t> imageData(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& joined) {
    std::span<const std::uint8_t> first;
    bool several = false;
    for (std::size_t at = SignatureBytes; file.size() - at >= 12;) {
        const std::uint32_t length = bigEndian32(&file[at]);
        if (length > LongestChunk || file.size() - at - 12 < length) return {};
        const std::span<const std::uint8_t> typed = file.subspan(at + 4, 4 + std::size_t{length});
        const bool idat = typed[0] == 'I' && typed[1] == 'D' && typed[2] == 'A' && typed[3] == 'T';
        if (!idat && !first.empty()) break;  // the image data's chunks are consecutive
        if (idat) {
            if (libdeflate_crc32(0, typed.data(), typed.size()) != bigEndian32(&file[at + 8 + length])) return {};
            const std::span<const std::uint8_t> data = typed.subspan(4);
            if (first.empty() && !several) {
                first = data;
            } else {
                if (!several) joined.assign(first.begin(), first.end());
                several = true;
                joined.insert(joined.end(), data.begin(), data.end());
            }
        }
        at += 12 + std::size_t{length};
    }
    return several ? std::span<const std::uint8_t>(joined) : first;
}

struct DecompressorEnd {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The stream inflated into exactly size bytes, its last byte the stream's last: false otherwise.
bool inflateWhole(std::span<const std::uint8_t> stream, std::uint8_t* out, std::size_t size) {
    const std::unique_ptr<libdeflate_decompressor, DecompressorEnd> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    std::size_t read = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(decompressor.get(), stream.data(), stream.size(), out, size, &read, nullptr);
    return result == LIBDEFLATE_SUCCESS && read == stream.size();
}

int paeth(int left, int above, int aboveLeft) {
    const int estimate = left + above - aboveLeft;
    const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
              toAboveLeft = std::abs(estimate - aboveLeft);
    if (toLeft <= toAbove && toLeft <= toAboveLeft) return left;
    return toAbove <= toAboveLeft ? above : aboveLeft;
}

// One row's filter undone into row, above the row before (zeros for the first). False for a
// filter that the format does not have.
bool unfilter(std::uint8_t filter, const std::uint8_t* filtered, const std::uint8_t* above, std::uint8_t* row,
              std::size_t rowBytes, std::size_t pixelBytes) {
    if (filter > 4) return false;
    if (filter == 0 || (filter == 2 && !above)) {  // nothing predicted
        std::copy_n(filtered, rowBytes, row);
        return true;
    }
    for (std::size_t i = 0; i < rowBytes; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = above ? above[i] : 0;
        const int upLeft = above && i >= pixelBytes ? above[i - pixelBytes] : 0;
        const int predicted = filter == 1 ? left : filter == 2 ? up : filter == 3 ? (left + up) / 2 : paeth(left, up, upLeft);
        row[i] = static_cast<std::uint8_t>(filtered[i] + predicted);
    }
    return true;
}

}  // namespace

bool readPngRows(std::span<const std::uint8_t> file, std::size_t rowBytes, std::size_t height, std::size_t pixelBytes,
                 std::vector<std::uint8_t>& rows) {
    if (file.size() < SignatureBytes || rowBytes == 0) return false;
    std::vector<std::uint8_t> joined;
    const std::span<const std::uint8_t> stream = imageData(file, joined);
    if (stream.empty()) return false;
    const std::size_t filteredBytes = (rowBytes + 1) * height;
    const auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filteredBytes);
    if (!inflateWhole(stream, filtered.get(), filteredBytes)) return false;
    rows.resize(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* line = filtered.get() + y * (rowBytes + 1);
        std::uint8_t* row = rows.data() + y * rowBytes;
        if (!unfilter(line[0], line + 1, y > 0 ? row - rowBytes : nullptr, row, rowBytes, pixelBytes)) return false;
    }
    return true;
}

}  // namespace s2draw
