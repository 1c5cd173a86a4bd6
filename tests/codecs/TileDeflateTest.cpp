// The deflate stream's Huffman codes at the format's limits: counts whose best code would run
// deeper than 15 bits (the literals and distances) or 7 (the code length code) still give a
// complete code within the limit, and a stream of such literals inflates to its rows.
#include <gtest/gtest.h>

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "codecs/HuffmanCode.h"
#include "codecs/TileDeflate.h"

namespace s2draw::test {
namespace {

// Fibonacci numbers: the counts whose Huffman tree is a path, one level deeper for each symbol.
template <std::size_t N>
std::array<std::uint32_t, N> fibonacciCounts(std::size_t used) {
    std::array<std::uint32_t, N> counts{};
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (std::size_t s = 0; s < used; ++s) {
        counts[s] = a;
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    return counts;
}

// Every used symbol has a code, no other does, none is longer than limit, and the code leaves no
// bit pattern unused (Kraft's sum is exactly 1), as inflaters want it.
template <std::size_t N>
void expectCompleteWithin(const std::array<std::uint32_t, N>& counts, const std::array<std::uint8_t, N>& lengths,
                          int limit) {
    std::uint64_t kraft = 0;  // in units of 2^-limit
    int longest = 0;
    for (std::size_t s = 0; s < N; ++s) {
        EXPECT_EQ(lengths[s] != 0, counts[s] != 0) << "symbol " << s;
        if (lengths[s] == 0) continue;
        longest = std::max<int>(longest, lengths[s]);
        if (lengths[s] <= limit) kraft += std::uint64_t{1} << (limit - lengths[s]);
    }
    EXPECT_LE(longest, limit);
    EXPECT_EQ(kraft, std::uint64_t{1} << limit) << "a complete code";
}

TEST(HuffmanLengths, CountsThatWouldRunDeeperStayWithinTheLimits) {
    // 30 Fibonacci counts want a code 29 bits deep; 19 want 18.
    const auto literals = fibonacciCounts<286>(30);
    expectCompleteWithin(literals, huffmanLengths(literals, 15), 15);
    const auto distances = fibonacciCounts<30>(30);
    expectCompleteWithin(distances, huffmanLengths(distances, 15), 15);
    const auto codeLengths = fibonacciCounts<19>(19);
    const auto lengths = huffmanLengths(codeLengths, 7);
    expectCompleteWithin(codeLengths, lengths, 7);
    EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 7) << "all 19 symbols need the whole depth";
}

TEST(HuffmanLengths, WithinTheLimitTheCodeIsTheBestAndALoneSymbolGetsAPartner) {
    const std::array<std::uint32_t, 5> counts{1, 1, 2, 4, 0};
    EXPECT_EQ(huffmanLengths(counts, 15), (std::array<std::uint8_t, 5>{3, 3, 2, 1, 0}));
    // Exactly at the limit nothing is flattened: 8 Fibonacci counts make a code 7 bits deep.
    const auto deep = fibonacciCounts<8>(8);
    EXPECT_EQ(huffmanLengths(deep, 7), (std::array<std::uint8_t, 8>{7, 7, 6, 5, 4, 3, 2, 1}));
    const std::array<std::uint32_t, 4> lone{0, 0, 9, 0};
    const auto partnered = huffmanLengths(lone, 15);
    EXPECT_EQ(partnered[2], 1);
    EXPECT_EQ(std::count(partnered.begin(), partnered.end(), 1), 2) << "two codes of one bit";
}

// Rows of bytes whose counts are Fibonacci numbers, in a random order (few matches): the stream's
// literal code is limited, and inflating it gives the rows back.
TEST(TileDeflate, AStreamWhoseLiteralsWouldRunDeeperInflatesToItsRows) {
    constexpr std::size_t RowBytes = 1 + 512;
    const auto counts = fibonacciCounts<256>(24);
    std::vector<std::uint8_t> rows;
    for (std::size_t value = 0; value < 24; ++value) rows.insert(rows.end(), counts[value], static_cast<std::uint8_t>(value));
    std::shuffle(rows.begin(), rows.end(), std::mt19937(7));
    rows.resize(rows.size() / RowBytes * RowBytes);
    for (std::size_t row = 0; row < rows.size(); row += RowBytes) rows[row] = 0;  // the filter type byte

    for (const TileDeflate::Look look : {TileDeflate::Look::EveryByte, TileDeflate::Look::TileRowStarts}) {
        SCOPED_TRACE(look == TileDeflate::Look::EveryByte ? "every byte" : "tile row starts");
        TileDeflate deflate;
        std::vector<std::uint8_t> stream{0xAA};  // appended after what the buffer held
        deflate.append(rows, RowBytes, look, stream);
        ASSERT_EQ(stream[0], 0xAA);
        std::vector<std::uint8_t> inflated(rows.size());
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        ASSERT_NE(inflater, nullptr);
        std::size_t size = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(inflater, stream.data() + 1, stream.size() - 1,
                                                                    inflated.data(), inflated.size(), &size);
        libdeflate_free_decompressor(inflater);
        ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
        ASSERT_EQ(size, rows.size());
        EXPECT_TRUE(inflated == rows);
    }
}

}  // namespace
}  // namespace s2draw::test
