#pragma once
// What the PNG writer and its deflate stream both look at in a picture's bytes, written once:
// eight bytes at a time, the hash that finds a tile row of 8 bytes seen before, how far back a
// deflate match may reach, and how often each byte value occurs.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace s2draw {

constexpr std::size_t TileRowBytes = 8;     // a tile's row of pixels, one byte each
constexpr std::size_t DeflateWindow = 32768;  // the furthest a deflate match may reach back

// Eight bytes as one word, in the machine's order: the loops over every pixel cost a few
// microseconds this way, not the tenth of a millisecond that a byte at a time takes.
inline std::uint64_t load8(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// A tile row's slot in a table of TileRowSlots, from its 8 bytes as load8 gives them.
constexpr int TileRowHashBits = 16;
constexpr std::size_t TileRowSlots = std::size_t{1} << TileRowHashBits;
constexpr std::size_t tileRowSlot(std::uint64_t bytes) {
    return static_cast<std::size_t>((bytes * 0x9E3779B97F4A7C15u) >> (64 - TileRowHashBits));
}

// How often each byte value occurs in the spans added, counted in four tables taken in turn so
// that a run of one value does not wait on its own count.
class ByteCounts {
public:
    void add(std::span<const std::uint8_t> bytes) {
        std::size_t i = 0;
        for (; i + 4 <= bytes.size(); i += 4) {
            for (std::size_t k = 0; k < 4; ++k) ++tables_[k][bytes[i + k]];
        }
        for (; i < bytes.size(); ++i) ++tables_[0][bytes[i]];
    }
    std::array<std::uint32_t, 256> totals() const {
        std::array<std::uint32_t, 256> counts{};
        for (const auto& table : tables_) {
            for (std::size_t value = 0; value < 256; ++value) counts[value] += table[value];
        }
        return counts;
    }

private:
    std::array<std::array<std::uint32_t, 256>, 4> tables_{};
};

}  // namespace s2draw
