#pragma once
// The Huffman codes of a deflate block (RFC 1951): the lengths of a code for symbol counts, with no
// code longer than the format allows (15 bits for literals, lengths and distances, 7 for the code
// length code), and the canonical codes of those lengths as the stream sends them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace s2draw {

// The lengths of a Huffman code for counts, none longer than limit: 0 for a symbol never used. A
// lone symbol gets a partner, so that every code is complete as inflaters want it. Where the
// lengths run past the limit the counts are halved (each used symbol keeping at least 1) and the
// code built again: rare, and near enough to the best for the few symbols it touches.
template <std::size_t N>
std::array<std::uint8_t, N> huffmanLengths(std::array<std::uint32_t, N> counts, int limit) {
    std::size_t used = static_cast<std::size_t>(std::count_if(counts.begin(), counts.end(), [](auto c) { return c != 0; }));
    for (std::size_t s = 0; s < N && used < 2; ++s) {
        if (counts[s] == 0) {
            counts[s] = 1;
            ++used;
        }
    }
    struct Node {
        std::uint64_t weight;
        std::size_t parent;
    };
    std::array<std::uint8_t, N> lengths{};
    std::array<std::size_t, N> order{};  // the used symbols, least count first
    std::array<Node, 2 * N> nodes{};
    std::array<std::uint8_t, 2 * N> depth{};
    for (;;) {
        std::size_t n = 0;
        for (std::size_t s = 0; s < N; ++s) {
            if (counts[s] != 0) order[n++] = s;
        }
        std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
                         [&](std::size_t a, std::size_t b) { return counts[a] < counts[b]; });
        if (n < 2) return lengths;  // cannot be: two symbols at least are used
        for (std::size_t i = 0; i < n; ++i) nodes[i] = {counts[order[i]], 0};
        // Leaves in order and the joined nodes as they are made are both sorted by weight: the two
        // lightest are always at the front of one or the other.
        std::size_t leaf = 0;
        std::size_t joined = n;
        std::size_t next = n;
        const auto lightest = [&]() {
            if (leaf < n && (joined == next || nodes[leaf].weight <= nodes[joined].weight)) return leaf++;
            return joined++;
        };
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const std::size_t a = lightest();
            const std::size_t b = lightest();
            nodes[next] = {nodes[a].weight + nodes[b].weight, 0};
            nodes[a].parent = next;
            nodes[b].parent = next;
            ++next;
        }
        const std::size_t root = next - 1;
        depth[root] = 0;
        bool fits = true;
        for (std::size_t i = root; i-- > 0;) {
            depth[i] = static_cast<std::uint8_t>(depth[nodes[i].parent] + 1);
            if (i < n && depth[i] > limit) fits = false;
        }
        if (fits) {
            for (std::size_t i = 0; i < n; ++i) lengths[order[i]] = depth[i];
            return lengths;
        }
        for (auto& count : counts) {
            if (count != 0) count = (count + 1) / 2;
        }
    }
}

// The canonical codes of the lengths, each bit-reversed: deflate sends a code's first bit first,
// into the low end of the next byte.
template <std::size_t N>
std::array<std::uint16_t, N> canonicalCodes(const std::array<std::uint8_t, N>& lengths) {
    std::array<std::uint16_t, 17> perLength{};
    for (const std::uint8_t length : lengths) ++perLength[length];
    perLength[0] = 0;
    std::array<std::uint16_t, 17> next{};
    std::uint32_t code = 0;
    for (std::size_t bits = 1; bits <= 16; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = static_cast<std::uint16_t>(code);
    }
    std::array<std::uint16_t, N> codes{};
    for (std::size_t s = 0; s < N; ++s) {
        const int length = lengths[s];
        if (length == 0) continue;
        const std::uint32_t value = next[static_cast<std::size_t>(length)]++;
        std::uint32_t reversed = 0;
        for (int bit = 0; bit < length; ++bit) reversed |= ((value >> bit) & 1u) << (length - 1 - bit);
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

}  // namespace s2draw
