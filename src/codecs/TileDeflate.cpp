#include "codecs/TileDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace s2draw {

namespace {

constexpr std::size_t TileRow = 8;
constexpr std::size_t Window = 32768;       // the furthest a match may reach back
constexpr std::size_t MaxMatch = 258;
constexpr int HashBits = 16;
constexpr std::size_t LiteralLengthSymbols = 286;
constexpr std::size_t DistanceSymbols = 30;
constexpr std::size_t EndOfBlock = 256;

constexpr std::array<std::uint16_t, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DistanceBase{1,   2,   3,   4,    5,    7,    9,    13,   17,    25,
                                                     33,  49,  65,  97,   129,  193,  257,  385,  513,   769,
                                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code length code's own lengths are sent.
constexpr std::array<std::uint8_t, 19> CodeLengthOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The index of each length's code (its symbol less 257) in LengthBase, from length 3 to 258.
constexpr auto LengthIndex = [] {
    std::array<std::uint8_t, MaxMatch + 1> index{};
    for (std::size_t length = 3, i = 0; length <= MaxMatch; ++length) {
        while (i + 1 < LengthBase.size() && LengthBase[i + 1] <= length) ++i;
        index[length] = static_cast<std::uint8_t>(i);
    }
    return index;
}();
// The distance codes: of distances 1 to 256 directly, of longer ones by their 128s, as the codes
// above 256 each span a multiple of 128.
constexpr auto DistanceIndex = [] {
    std::array<std::uint8_t, 512> index{};
    const auto code = [](std::size_t distance) {
        std::size_t i = 0;
        while (i + 1 < DistanceBase.size() && DistanceBase[i + 1] <= distance) ++i;
        return static_cast<std::uint8_t>(i);
    };
    for (std::size_t d = 1; d <= 256; ++d) index[d - 1] = code(d);
    for (std::size_t k = 2; k < 256; ++k) index[256 + k] = code(128 * k + 1);
    return index;
}();

std::size_t lengthSymbolIndex(std::size_t length) { return LengthIndex[length]; }
std::size_t distanceSymbol(std::size_t distance) {
    return distance <= 256 ? DistanceIndex[distance - 1] : DistanceIndex[256 + ((distance - 1) >> 7)];
}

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

// Bits from the low end of each byte up, into a buffer sized for them beforehand.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* at) : at_(at) {}
    void put(std::uint32_t value, int count) {
        bits_ |= std::uint64_t{value} << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            for (int k = 0; k < 4; ++k) *at_++ = static_cast<std::uint8_t>(bits_ >> (8 * k));
            bits_ >>= 32;
            filled_ -= 32;
        }
    }
    // Pads to a whole byte; returns the end of what was written.
    std::uint8_t* finish() {
        while (filled_ > 0) {
            *at_++ = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            filled_ -= 8;
        }
        filled_ = 0;
        return at_;
    }

private:
    std::uint8_t* at_;
    std::uint64_t bits_ = 0;
    int filled_ = 0;
};

// One entry of the code lengths as sent: a symbol of the code length code and its extra bits.
struct LengthItem {
    std::uint8_t symbol;
    std::uint8_t extra;
};

// The lengths with runs coded: 16 repeats the length before 3 to 6 times, 17 and 18 give 3 to 10
// and 11 to 138 zeros.
std::vector<LengthItem> runLengthCoded(const std::vector<std::uint8_t>& lengths) {
    std::vector<LengthItem> items;
    for (std::size_t i = 0; i < lengths.size();) {
        const std::uint8_t value = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == value) ++run;
        i += run;
        if (value == 0) {
            for (; run >= 11; run -= std::min<std::size_t>(run, 138)) {
                items.push_back({18, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
            }
            if (run >= 3) {
                items.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            items.push_back({value, 0});
            --run;
            for (; run >= 3; run -= std::min<std::size_t>(run, 6)) {
                items.push_back({16, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
            }
        }
        for (; run > 0; --run) items.push_back({value, 0});
    }
    return items;
}

std::uint64_t load8(const std::uint8_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

constexpr std::size_t MinMatch = 3;
// A match this long is taken without a look one byte further: it costs a few bits for many bytes.
constexpr std::size_t LongEnough = 32;

struct Match {
    std::size_t length = 0;
    std::size_t distance = 0;
};

// About what a literal and a match cost in the stream, taking codes of 5 bits for a match's length
// and its distance.
constexpr std::size_t LiteralBits = 8;
std::size_t bitsOf(const Match& match) {
    return 10 + LengthExtra[lengthSymbolIndex(match.length)] + DistanceExtra[distanceSymbol(match.distance)];
}

// The longer of two matches; the nearer when they are as long (its distance code is shorter).
Match longer(const Match& a, const Match& b) { return b.length > a.length ? b : a; }

// How many of the first most bytes of a and b are the same, eight at a time while they are.
std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t most) {
    std::size_t length = 0;
    while (length + 8 <= most) {
        const std::uint64_t differ = load8(a + length) ^ load8(b + length);
        if (differ != 0) {
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            return length + static_cast<std::size_t>(bits) / 8;
        }
        length += 8;
    }
    while (length < most && a[length] == b[length]) ++length;
    return length;
}

}  // namespace

TileDeflate::TileDeflate() : lastAt_(std::size_t{1} << HashBits) {}

void TileDeflate::append(std::span<const std::uint8_t> rows, std::size_t rowBytes, Look look,
                         std::vector<std::uint8_t>& out) {
    copies_.clear();
    std::fill(lastAt_.begin(), lastAt_.end(), 0);
    std::array<std::uint32_t, LiteralLengthSymbols> literalCounts{};
    std::array<std::uint32_t, DistanceSymbols> distanceCounts{};
    const std::uint8_t* const bytes = rows.data();
    const std::size_t end = rows.size();
    std::size_t lastDistance = 0;  // of the match before: a picture that repeats goes on repeating
    std::size_t rowStart = 0;      // of the row of the place looked at last: the places only grow
    // A match from distance back, when its first byte is alike (which most places of a random
    // picture are not: one look and no call).
    const auto matchFrom = [&](std::size_t at, std::size_t distance, std::size_t most) {
        if (distance == 0 || distance > at || bytes[at] != bytes[at - distance]) return Match{};
        return Match{matchLength(bytes + at, bytes + at - distance, most), distance};
    };
    const auto best = [&](std::size_t at) {
        const std::size_t most = std::min(MaxMatch, end - at);
        // The nearest first: of two as long, the one found first is kept.
        Match match = matchFrom(at, 1, most);
        if (lastDistance > 1 && match.length < most) match = longer(match, matchFrom(at, lastDistance, most));
        // The row above, where a match may reach it: rows wider than the window (a sheet of
        // thousands of tiles across) have none.
        if (match.length < most && rowBytes <= Window) match = longer(match, matchFrom(at, rowBytes, most));
        while (at >= rowStart + rowBytes) rowStart += rowBytes;
        const std::size_t column = at - rowStart;
        if (column >= 1 && (column - 1) % TileRow == 0 && column + TileRow <= rowBytes && at + TileRow <= end) {
            const std::uint64_t value = load8(bytes + at);
            std::uint32_t& slot = lastAt_[(value * 0x9E3779B97F4A7C15u) >> (64 - HashBits)];
            const std::size_t before = slot;
            slot = static_cast<std::uint32_t>(at + 1);
            if (before != 0 && before - 1 < at && match.length < most && at - (before - 1) <= Window &&
                load8(bytes + before - 1) == value) {
                match = longer(match, {matchLength(bytes + at, bytes + before - 1, most), at - (before - 1)});
            }
        }
        return match.length >= MinMatch ? match : Match{};
    };
    const auto take = [&](std::size_t at, const Match& match) {
        copies_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(match.length),
                           static_cast<std::uint16_t>(match.distance)});
        ++literalCounts[257 + lengthSymbolIndex(match.length)];
        ++distanceCounts[distanceSymbol(match.distance)];
        lastDistance = match.distance;
    };

    if (look == Look::TileRowStarts) {
        // A look at each tile row's start alone, and where a match ended the same distance again.
        std::size_t covered = 0;  // the end of the last match
        for (std::size_t start = 0; start < end; start += rowBytes) {
            const std::size_t rowEnd = std::min(end, start + rowBytes);
            for (std::size_t at = start + 1; at + TileRow <= rowEnd; at += TileRow) {
                const std::uint64_t value = load8(bytes + at);
                std::uint32_t& slot = lastAt_[(value * 0x9E3779B97F4A7C15u) >> (64 - HashBits)];
                const std::size_t before = slot;
                slot = static_cast<std::uint32_t>(at + 1);
                if (at < covered || before == 0 || at - (before - 1) > Window || load8(bytes + before - 1) != value) continue;
                Match match{matchLength(bytes + at, bytes + before - 1, std::min(MaxMatch, end - at)), at - (before - 1)};
                covered = at;  // what lies between goes as literals
                while (match.length >= MinMatch) {
                    take(covered, match);
                    covered += match.length;
                    if (covered == end) break;
                    match = matchFrom(covered, lastDistance, std::min(MaxMatch, end - covered));
                }
            }
        }
    } else {
        // At each byte the longest of the matches that pictures of tiles have: a run of the byte
        // before, the distance of the match before, the row above, and at a tile row's start the
        // last tile row of the same hash. The same one byte later too, and a literal first when
        // that costs fewer bits a byte.
        std::size_t at = 0;
        Match here = end > 0 ? best(0) : Match{};
        while (at < end) {
            if (here.length != 0 && here.length < LongEnough && at + 1 < end) {
                // A literal and the match after it, when that costs fewer bits a byte: a run after
                // a literal, say, in place of a far tile row of the same 8 bytes.
                const Match next = best(at + 1);
                if (next.length != 0 && (LiteralBits + bitsOf(next)) * here.length < bitsOf(here) * (1 + next.length)) {
                    ++at;
                    here = next;
                    continue;
                }
            }
            if (here.length == 0) {
                ++at;
            } else {
                take(at, here);
                at += here.length;
            }
            here = at < end ? best(at) : Match{};
        }
    }
    // The literals' counts, in four tables taken in turn so that a run of one value does not wait
    // on its own count.
    {
        std::array<std::array<std::uint32_t, 256>, 4> tables{};
        const auto count = [&](std::size_t first, std::size_t last) {
            for (; first + 4 <= last; first += 4) {
                for (std::size_t k = 0; k < 4; ++k) ++tables[k][bytes[first + k]];
            }
            for (; first < last; ++first) ++tables[0][bytes[first]];
        };
        std::size_t first = 0;
        for (const Copy& copy : copies_) {
            count(first, copy.at);
            first = copy.at + copy.length;
        }
        count(first, end);
        for (const auto& table : tables) {
            for (std::size_t value = 0; value < 256; ++value) literalCounts[value] += table[value];
        }
    }
    literalCounts[EndOfBlock] = 1;

    const auto literalLengths = huffmanLengths(literalCounts, 15);
    const auto distanceLengths = huffmanLengths(distanceCounts, 15);
    const auto literalCodes = canonicalCodes(literalLengths);
    const auto distanceCodes = canonicalCodes(distanceLengths);

    std::size_t literalsSent = LiteralLengthSymbols;
    while (literalsSent > 257 && literalLengths[literalsSent - 1] == 0) --literalsSent;
    std::size_t distancesSent = DistanceSymbols;
    while (distancesSent > 1 && distanceLengths[distancesSent - 1] == 0) --distancesSent;
    std::vector<std::uint8_t> sentLengths(literalLengths.begin(), literalLengths.begin() + static_cast<std::ptrdiff_t>(literalsSent));
    sentLengths.insert(sentLengths.end(), distanceLengths.begin(), distanceLengths.begin() + static_cast<std::ptrdiff_t>(distancesSent));
    const std::vector<LengthItem> items = runLengthCoded(sentLengths);
    std::array<std::uint32_t, 19> itemCounts{};
    for (const LengthItem& item : items) ++itemCounts[item.symbol];
    const auto itemLengths = huffmanLengths(itemCounts, 7);
    const auto itemCodes = canonicalCodes(itemLengths);
    std::size_t orderSent = CodeLengthOrder.size();
    while (orderSent > 4 && itemLengths[CodeLengthOrder[orderSent - 1]] == 0) --orderSent;

    // Every bit counted beforehand, so that the buffer is sized once.
    std::size_t bits = 3 + 5 + 5 + 4 + 3 * orderSent;
    constexpr std::array<int, 19> ItemExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (std::size_t s = 0; s < 19; ++s) bits += itemCounts[s] * std::size_t(itemLengths[s] + ItemExtra[s]);
    for (std::size_t s = 0; s < LiteralLengthSymbols; ++s) {
        bits += literalCounts[s] * std::size_t(literalLengths[s] + (s > EndOfBlock ? LengthExtra[s - 257] : 0));
    }
    for (std::size_t s = 0; s < DistanceSymbols; ++s) bits += distanceCounts[s] * std::size_t(distanceLengths[s] + DistanceExtra[s]);
    const std::size_t start = out.size();
    out.resize(start + 2 + (bits + 7) / 8 + 8 + 4);  // room for the writer's last word and the checksum

    out[start] = 0x78;      // deflate with a 32 KB window
    out[start + 1] = 0x01;  // the fastest kind; 0x7801 is a multiple of 31
    BitWriter writer(out.data() + start + 2);
    writer.put(1, 1);  // the final block
    writer.put(2, 2);  // dynamic Huffman codes
    writer.put(static_cast<std::uint32_t>(literalsSent - 257), 5);
    writer.put(static_cast<std::uint32_t>(distancesSent - 1), 5);
    writer.put(static_cast<std::uint32_t>(orderSent - 4), 4);
    for (std::size_t i = 0; i < orderSent; ++i) writer.put(itemLengths[CodeLengthOrder[i]], 3);
    for (const LengthItem& item : items) {
        writer.put(itemCodes[item.symbol], itemLengths[item.symbol]);
        if (ItemExtra[item.symbol] != 0) writer.put(item.extra, ItemExtra[item.symbol]);
    }
    const auto literals = [&](std::size_t first, std::size_t last) {
        for (; first < last; ++first) writer.put(literalCodes[bytes[first]], literalLengths[bytes[first]]);
    };
    std::size_t first = 0;
    for (const Copy& copy : copies_) {
        literals(first, copy.at);
        first = copy.at + copy.length;
        const std::size_t length = lengthSymbolIndex(copy.length);
        writer.put(literalCodes[257 + length], literalLengths[257 + length]);
        writer.put(static_cast<std::uint32_t>(copy.length - LengthBase[length]), LengthExtra[length]);
        const std::size_t distance = distanceSymbol(copy.distance);
        writer.put(distanceCodes[distance], distanceLengths[distance]);
        writer.put(static_cast<std::uint32_t>(copy.distance - DistanceBase[distance]), DistanceExtra[distance]);
    }
    literals(first, end);
    writer.put(literalCodes[EndOfBlock], literalLengths[EndOfBlock]);
    std::uint8_t* written = writer.finish();
    const std::uint32_t checksum = libdeflate_adler32(1, rows.data(), rows.size());
    for (int k = 3; k >= 0; --k) *written++ = static_cast<std::uint8_t>(checksum >> (8 * k));
    out.resize(static_cast<std::size_t>(written - out.data()));
}

}  // namespace s2draw
