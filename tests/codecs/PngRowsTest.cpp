// The one-pass reading of a PNG's rows: every filter undone against a reference, the image data
// over several chunks, and each flaw that must leave the file to libspng's judgement.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <cstdlib>
#include <string>

#include "codecs/PngRows.h"

namespace s2draw::test {
namespace {

// Seven rows are more than the five filters, so a list of all five starts over: {4, 3, 2, 1, 0}
// gives rows 5 and 6 filters 4 and 3 again. At three bytes a pixel, 13 leaves one byte past the
// fourth pixel.
constexpr std::size_t RowBytes = 13, Height = 7;

// Modulo 256, a byte differs from its left neighbour by 37 within a row and from the one above by
// 70 (13 * 37 + 101 = 582).
std::vector<std::uint8_t> sampleRows() {
    std::vector<std::uint8_t> rows(RowBytes * Height);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::uint8_t>(i * 37 + i / RowBytes * 101);
    return rows;
}

// The rows filtered as the format says, row y by filters[y % size].
std::vector<std::uint8_t> filtered(const std::vector<std::uint8_t>& rows, std::size_t pixelBytes,
                                   const std::vector<int>& filters) {
    std::vector<std::uint8_t> out;
    for (std::size_t y = 0; y < Height; ++y) {
        const int filter = filters[y % filters.size()];
        out.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t i = 0; i < RowBytes; ++i) {
            // Neighbours come from the unfiltered rows, and those outside the picture count as 0.
            // In row 0 filter 2 therefore changes nothing and filter 4 predicts a.
            const int a = i >= pixelBytes ? rows[y * RowBytes + i - pixelBytes] : 0;
            const int b = y > 0 ? rows[(y - 1) * RowBytes + i] : 0;
            const int c = y > 0 && i >= pixelBytes ? rows[(y - 1) * RowBytes + i - pixelBytes] : 0;
            const int p = a + b - c;
            // The order of the comparisons settles ties: a before b before c. With a = 3, b = 0, c
            // = 1, p is 2, as far from a as from c, and a is taken.
            const int paeth = std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c) ? a
                              : std::abs(p - b) <= std::abs(p - c)                                  ? b
                                                                                                    : c;
            // The sum is an int, so the average keeps its ninth bit: 200 and 100 give 150.
            const int predicted[] = {0, a, b, (a + b) / 2, paeth};
            // The difference wraps modulo 256: 5 less a prediction of 10 is stored as 251.
            out.push_back(static_cast<std::uint8_t>(rows[y * RowBytes + i] - predicted[filter]));
        }
    }
    return out;
}

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& data) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, data.size()));
    // The bound leaves room for the worst case, so the call cannot fail for lack of space; the
    // buffer then shrinks to the size returned.
    out.resize(libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
}

void appendChunk(std::string& file, const std::string& type, std::span<const std::uint8_t> data) {
    const auto put32 = [&file](std::uint32_t value) {
        // Most significant byte first: 13 becomes 0, 0, 0, 13.
        for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<char>(value >> shift));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data, while the length before them counts the data alone.
    const std::string typed = type + std::string(data.begin(), data.end());
    file += typed;
    put32(libdeflate_crc32(0, typed.data(), typed.size()));
}

// A PNG file's chunks around the stream (the header's fields are not read here), the stream cut
// into pieces of at most piece bytes.
std::string pngFile(const std::vector<std::uint8_t>& stream, std::size_t piece = 1u << 20) {
    std::string file = "\x89PNG\r\n\x1a\n";
    appendChunk(file, "IHDR", std::vector<std::uint8_t>(13));
    // The piece must not be 0, or the loop would not end. A stream of 23 bytes in pieces of 5
    // makes five chunks, the last of 3 bytes.
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        appendChunk(file, "IDAT", std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
    }
    appendChunk(file, "IEND", {});
    return file;
}

std::span<const std::uint8_t> bytesOf(const std::string& file) {
    return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

TEST(PngRows, EveryFilterIsUndoneAtEitherPixelWidth) {
    const std::vector<std::uint8_t> rows = sampleRows();
    for (const std::size_t pixelBytes : {1u, 3u}) {
        for (const std::vector<int>& filters : std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1, 0}}) {
            SCOPED_TRACE(testing::Message() << pixelBytes << " bytes a pixel, first filter " << filters[0]);
            // The large piece keeps the stream in one IDAT; pieces of 5 bytes cut it in the middle
            // of its compressed data.
            for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{5}}) {
                const std::string file = pngFile(zlibStream(filtered(rows, pixelBytes, filters)), piece);
                std::vector<std::uint8_t> read;
                ASSERT_TRUE(readPngRows(bytesOf(file), RowBytes, Height, pixelBytes, read));
                EXPECT_EQ(read, rows);
            }
        }
    }
}

TEST(PngRows, FlawedImageDataIsLeftToLibspng) {
    const std::vector<std::uint8_t> rows = filtered(sampleRows(), 1, {0, 1});
    const std::vector<std::uint8_t> stream = zlibStream(rows);
    std::string wrongCrc = pngFile(stream);
    // The name's 4 bytes and the 2 of the zlib header come before this byte. The chunk's CRC was
    // taken before the change, so it no longer matches.
    wrongCrc[wrongCrc.find("IDAT") + 6] ^= 1;
    std::vector<std::uint8_t> badFilter = rows;
    // A filtered row takes 14 bytes, so this is row 1's filter byte. Compressing afterwards keeps
    // the checksums right, leaving the filter as the only flaw.
    badFilter[RowBytes + 1] = 5;
    const std::vector<std::uint8_t> cut(stream.begin(), stream.end() - 1);
    std::vector<std::uint8_t> trailing = stream;
    trailing.push_back(0);
    std::string noImage = "\x89PNG\r\n\x1a\n";
    appendChunk(noImage, "IEND", {});
    // The short rows are a valid stream of 97 bytes where 98 are expected. The signature and IHDR
    // take 33 bytes, so a file of 40 ends after the IDAT's length and three letters of its name.
    const std::pair<std::string, std::string> cases[] = {
        {"a wrong CRC", wrongCrc},
        {"a filter past 4", pngFile(zlibStream(badFilter))},
        {"a stream cut short", pngFile(cut)},
        {"a byte past the stream", pngFile(trailing)},
        {"rows the stream does not hold", pngFile(zlibStream(std::vector<std::uint8_t>(rows.begin(), rows.end() - 1)))},
        {"no image data", noImage},
        {"a chunk longer than the file", pngFile(stream).substr(0, 40)},
    };
    for (const auto& [name, file] : cases) {
        std::vector<std::uint8_t> read;
        EXPECT_FALSE(readPngRows(bytesOf(file), RowBytes, Height, 1, read)) << name;
    }
}

}  // namespace
}  // namespace s2draw::test
