#include "codecs/TileDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>

#include "codecs/HuffmanCode.h"
#include "codecs/TileRowBytes.h"

namespace s2draw {

namespace {

constexpr std::size_t TileRow = TileRowBytes;
constexpr std::size_t Window = DeflateWindow;
constexpr std::size_t MaxMatch = 258;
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

// How often the block uses each symbol: the literal and length code's, and the distance code's.
struct SymbolCounts {
    std::array<std::uint32_t, LiteralLengthSymbols> literals{};
    std::array<std::uint32_t, DistanceSymbols> distances{};
};

constexpr std::array<int, 19> ItemExtra{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// The codes of the one dynamic block, and how much of each is sent in its header.
struct BlockCodes {
    std::array<std::uint8_t, LiteralLengthSymbols> literalLengths;
    std::array<std::uint16_t, LiteralLengthSymbols> literalCodes;
    std::array<std::uint8_t, DistanceSymbols> distanceLengths;
    std::array<std::uint16_t, DistanceSymbols> distanceCodes;
    std::size_t literalsSent = LiteralLengthSymbols;  // the lengths sent, past the last that is not 0
    std::size_t distancesSent = DistanceSymbols;
    std::vector<LengthItem> items;                     // both codes' lengths, runs coded
    std::array<std::uint32_t, 19> itemCounts{};
    std::array<std::uint8_t, 19> itemLengths;          // the code length code
    std::array<std::uint16_t, 19> itemCodes;
    std::size_t orderSent = CodeLengthOrder.size();
};

BlockCodes codesFor(const SymbolCounts& counts) {
    BlockCodes codes;
    codes.literalLengths = huffmanLengths(counts.literals, 15);
    codes.distanceLengths = huffmanLengths(counts.distances, 15);
    codes.literalCodes = canonicalCodes(codes.literalLengths);
    codes.distanceCodes = canonicalCodes(codes.distanceLengths);

    while (codes.literalsSent > 257 && codes.literalLengths[codes.literalsSent - 1] == 0) --codes.literalsSent;
    while (codes.distancesSent > 1 && codes.distanceLengths[codes.distancesSent - 1] == 0) --codes.distancesSent;
    std::vector<std::uint8_t> sentLengths(codes.literalLengths.begin(), codes.literalLengths.begin() + static_cast<std::ptrdiff_t>(codes.literalsSent));
    sentLengths.insert(sentLengths.end(), codes.distanceLengths.begin(), codes.distanceLengths.begin() + static_cast<std::ptrdiff_t>(codes.distancesSent));
    codes.items = runLengthCoded(sentLengths);
    for (const LengthItem& item : codes.items) ++codes.itemCounts[item.symbol];
    codes.itemLengths = huffmanLengths(codes.itemCounts, 7);
    codes.itemCodes = canonicalCodes(codes.itemLengths);
    while (codes.orderSent > 4 && codes.itemLengths[CodeLengthOrder[codes.orderSent - 1]] == 0) --codes.orderSent;
    return codes;
}

// Every bit of the block, counted beforehand so that the buffer is sized once.
std::size_t blockBits(const SymbolCounts& counts, const BlockCodes& codes) {
    std::size_t bits = 3 + 5 + 5 + 4 + 3 * codes.orderSent;
    for (std::size_t s = 0; s < 19; ++s) bits += codes.itemCounts[s] * std::size_t(codes.itemLengths[s] + ItemExtra[s]);
    for (std::size_t s = 0; s < LiteralLengthSymbols; ++s) {
        bits += counts.literals[s] * std::size_t(codes.literalLengths[s] + (s > EndOfBlock ? LengthExtra[s - 257] : 0));
    }
    for (std::size_t s = 0; s < DistanceSymbols; ++s) {
        bits += counts.distances[s] * std::size_t(codes.distanceLengths[s] + DistanceExtra[s]);
    }
    return bits;
}

// The block's header: its kind, how many lengths are sent, the code length code, and both codes'
// lengths in it.
void writeBlockHeader(BitWriter& writer, const BlockCodes& codes) {
    writer.put(1, 1);  // the final block
    writer.put(2, 2);  // dynamic Huffman codes
    writer.put(static_cast<std::uint32_t>(codes.literalsSent - 257), 5);
    writer.put(static_cast<std::uint32_t>(codes.distancesSent - 1), 5);
    writer.put(static_cast<std::uint32_t>(codes.orderSent - 4), 4);
    for (std::size_t i = 0; i < codes.orderSent; ++i) writer.put(codes.itemLengths[CodeLengthOrder[i]], 3);
    for (const LengthItem& item : codes.items) {
        writer.put(codes.itemCodes[item.symbol], codes.itemLengths[item.symbol]);
        if (ItemExtra[item.symbol] != 0) writer.put(item.extra, ItemExtra[item.symbol]);
    }
}

using Copy = TileDeflate::Copy;

// The matches of one picture, found at the places where pictures of tiles have them.
class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> rows, std::size_t rowBytes, std::vector<Copy>& copies,
                std::vector<std::uint32_t>& lastAt)
        : bytes_(rows.data()), end_(rows.size()), rowBytes_(rowBytes), copies_(copies), lastAt_(lastAt) {}

    // A look at each tile row's start alone, and where a match ended the same distance again.
    void atTileRowStarts() {
        std::size_t covered = 0;  // the end of the last match
        for (std::size_t start = 0; start < end_; start += rowBytes_) {
            const std::size_t rowEnd = std::min(end_, start + rowBytes_);
            for (std::size_t at = start + 1; at + TileRow <= rowEnd; at += TileRow) {
                const std::uint64_t value = load8(bytes_ + at);
                const std::size_t before = seenTileRow(at, value);
                if (at < covered || before == 0 || at - (before - 1) > Window || load8(bytes_ + before - 1) != value) continue;
                Match match{matchLength(bytes_ + at, bytes_ + before - 1, std::min(MaxMatch, end_ - at)), at - (before - 1)};
                covered = at;  // what lies between goes as literals
                while (match.length >= MinMatch) {
                    take(covered, match);
                    covered += match.length;
                    if (covered == end_) break;
                    match = matchFrom(covered, lastDistance_, std::min(MaxMatch, end_ - covered));
                }
            }
        }
    }

    // At each byte the longest of the matches that pictures of tiles have: a run of the byte
    // before, the distance of the match before, the row above, and at a tile row's start the last
    // tile row of the same hash. The same one byte later too, and a literal first when that costs
    // fewer bits a byte.
    void atEveryByte() {
        std::size_t at = 0;
        Match here = end_ > 0 ? best(0) : Match{};
        while (at < end_) {
            if (here.length != 0 && here.length < LongEnough && at + 1 < end_) {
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
            here = at < end_ ? best(at) : Match{};
        }
    }

private:
    // A match from distance back, when its first byte is alike (which most places of a random
    // picture are not: one look and no call).
    Match matchFrom(std::size_t at, std::size_t distance, std::size_t most) const {
        if (distance == 0 || distance > at || bytes_[at] != bytes_[at - distance]) return Match{};
        return Match{matchLength(bytes_ + at, bytes_ + at - distance, most), distance};
    }

    // 1 + where the last tile row of value's hash started (0: none), and at from now on.
    std::size_t seenTileRow(std::size_t at, std::uint64_t value) {
        std::uint32_t& slot = lastAt_[tileRowSlot(value)];
        const std::size_t before = slot;
        slot = static_cast<std::uint32_t>(at + 1);
        return before;
    }

    Match best(std::size_t at) {
        const std::size_t most = std::min(MaxMatch, end_ - at);
        // The nearest first: of two as long, the one found first is kept.
        Match match = matchFrom(at, 1, most);
        if (lastDistance_ > 1 && match.length < most) match = longer(match, matchFrom(at, lastDistance_, most));
        // The row above, where a match may reach it: rows wider than the window (a sheet of
        // thousands of tiles across) have none.
        if (match.length < most && rowBytes_ <= Window) match = longer(match, matchFrom(at, rowBytes_, most));
        while (at >= rowStart_ + rowBytes_) rowStart_ += rowBytes_;
        const std::size_t column = at - rowStart_;
        if (column >= 1 && (column - 1) % TileRow == 0 && column + TileRow <= rowBytes_ && at + TileRow <= end_) {
            const std::uint64_t value = load8(bytes_ + at);
            const std::size_t before = seenTileRow(at, value);
            if (before != 0 && before - 1 < at && match.length < most && at - (before - 1) <= Window &&
                load8(bytes_ + before - 1) == value) {
                match = longer(match, {matchLength(bytes_ + at, bytes_ + before - 1, most), at - (before - 1)});
            }
        }
        return match.length >= MinMatch ? match : Match{};
    }

    void take(std::size_t at, const Match& match) {
        copies_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(match.length),
                           static_cast<std::uint16_t>(match.distance)});
        lastDistance_ = match.distance;
    }

    const std::uint8_t* bytes_;
    std::size_t end_;
    std::size_t rowBytes_;
    std::vector<Copy>& copies_;
    std::vector<std::uint32_t>& lastAt_;  // 1 + the stream offset of the last tile row of each hash
    std::size_t lastDistance_ = 0;        // of the match before: a picture that repeats goes on repeating
    std::size_t rowStart_ = 0;            // of the row of the place looked at last: the places only grow
};

// The copies' length and distance codes, the literals between them, and the block's end.
SymbolCounts countSymbols(std::span<const std::uint8_t> rows, std::span<const Copy> copies) {
    SymbolCounts counts;
    ByteCounts literals;
    std::size_t first = 0;
    for (const Copy& copy : copies) {
        literals.add(rows.subspan(first, copy.at - first));
        first = copy.at + copy.length;
        ++counts.literals[257 + lengthSymbolIndex(copy.length)];
        ++counts.distances[distanceSymbol(copy.distance)];
    }
    literals.add(rows.subspan(first));
    const auto literalTotals = literals.totals();
    for (std::size_t value = 0; value < 256; ++value) counts.literals[value] += literalTotals[value];
    counts.literals[EndOfBlock] = 1;
    return counts;
}

// The zlib header, the one dynamic block, and the checksum of the rows.
void writeStream(std::span<const std::uint8_t> rows, std::span<const Copy> copies, std::vector<std::uint8_t>& out) {
    const SymbolCounts counts = countSymbols(rows, copies);
    const BlockCodes codes = codesFor(counts);
    const std::size_t start = out.size();
    out.resize(start + 2 + (blockBits(counts, codes) + 7) / 8 + 8 + 4);  // room for the writer's last word and the checksum
    out[start] = 0x78;      // deflate with a 32 KB window
    out[start + 1] = 0x01;  // the fastest kind; 0x7801 is a multiple of 31
    BitWriter writer(out.data() + start + 2);
    writeBlockHeader(writer, codes);
    const auto literals = [&](std::size_t first, std::size_t last) {
        for (; first < last; ++first) writer.put(codes.literalCodes[rows[first]], codes.literalLengths[rows[first]]);
    };
    std::size_t first = 0;
    for (const Copy& copy : copies) {
        literals(first, copy.at);
        first = copy.at + copy.length;
        const std::size_t length = lengthSymbolIndex(copy.length);
        writer.put(codes.literalCodes[257 + length], codes.literalLengths[257 + length]);
        writer.put(static_cast<std::uint32_t>(copy.length - LengthBase[length]), LengthExtra[length]);
        const std::size_t distance = distanceSymbol(copy.distance);
        writer.put(codes.distanceCodes[distance], codes.distanceLengths[distance]);
        writer.put(static_cast<std::uint32_t>(copy.distance - DistanceBase[distance]), DistanceExtra[distance]);
    }
    literals(first, rows.size());
    writer.put(codes.literalCodes[EndOfBlock], codes.literalLengths[EndOfBlock]);
    std::uint8_t* written = writer.finish();
    const std::uint32_t checksum = libdeflate_adler32(1, rows.data(), rows.size());
    for (int k = 3; k >= 0; --k) *written++ = static_cast<std::uint8_t>(checksum >> (8 * k));
    out.resize(static_cast<std::size_t>(written - out.data()));
}

}  // namespace

TileDeflate::TileDeflate() : lastAt_(TileRowSlots) {}

void TileDeflate::append(std::span<const std::uint8_t> rows, std::size_t rowBytes, Look look,
                         std::vector<std::uint8_t>& out) {
    copies_.clear();
    std::fill(lastAt_.begin(), lastAt_.end(), 0);
    MatchFinder matches(rows, rowBytes, copies_, lastAt_);
    if (look == Look::TileRowStarts) {
        matches.atTileRowStarts();
    } else {
        matches.atEveryByte();
    }
    writeStream(rows, copies_, out);
}

}  // namespace s2draw
