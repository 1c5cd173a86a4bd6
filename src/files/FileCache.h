#pragma once
// The bytes of one disk file as every number that names it sees them, kept in a few aligned
// blocks so that small transfers cost almost no system calls.
//
// - A get is served from a block read whole from the file; bytes past the file's end read as 0.
// - A put is held in its block and marked byte by byte. Held bytes go to the file in runs of
//   adjacent bytes, each run written where it belongs, so the file grows exactly as the puts
//   would make it grow (never truncated, nothing written into a gap).
// - At most MaxHeldBlocks blocks hold bytes at any moment: a put into a further block first
//   writes back the one held longest unused. So at most MaxUnwritten bytes are ever unwritten.
// - Nothing else changes the file while it is open, so a block once read stays true.
// Memory is bounded whatever the file's size: a block's bytes take room only once it is used,
// only the few blocks that hold bytes have their marks, and the table that finds a block by its
// index grows to the largest index used (a byte each, at most 64 KB for a 2 GB file).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/FileSystem.h"

namespace s2draw {

// The failure of a call that the cache made: its errno, or a write that the file took in part.
struct CacheFailure {
    int error = 0;
    bool shortWrite = false;
    bool failed() const { return error != 0 || shortWrite; }
};

class FileCache {
public:
    static constexpr std::size_t BlockSize = 32 * 1024;
    // Enough for every byte a conversion may read (its patterns lie within 2.1 MB of the file's
    // start, its map and colours in a block or two each), so no block is read twice.
    static constexpr std::size_t Blocks = 80;
    static constexpr std::size_t MaxHeldBlocks = 2;
    static constexpr std::size_t MaxUnwritten = MaxHeldBlocks * BlockSize;

    explicit FileCache(FileSystem& fileSystem);
    ~FileCache();
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // The descriptors of the numbers that name the file; held bytes go out through a writable one.
    void attach(int fd, bool writable);
    void detach(int fd);

    // Reads through fd (which can read) the blocks that are not known yet.
    CacheFailure read(int fd, std::int64_t offset, std::span<char> into) {
        if (readKnown(offset, into)) return {};
        return readBlocks(fd, offset, into);
    }
    // Holds the bytes; may first write back an earlier block to stay within MaxHeldBlocks.
    CacheFailure write(std::int64_t offset, std::span<const char> bytes) {
        if (writeKnown(offset, bytes)) return {};
        return writeBlocks(offset, bytes);
    }
    // A transfer within one block that is read already (a get) or holds bytes already (a put) is
    // done at once, with no call: most of a conversion's are. False when the transfer needs more.
    bool readKnown(std::int64_t offset, std::span<char> into) {
        Block* block = tabled(offset);
        if (!block || !block->loaded || within(offset) + into.size() > BlockSize) return false;
        block->lastUse = ++clock_;
        std::copy_n(block->bytes + within(offset), into.size(), into.begin());
        return true;
    }
    bool writeKnown(std::int64_t offset, std::span<const char> bytes) {
        Block* block = tabled(offset);
        if (!block || !block->holding || within(offset) + bytes.size() > BlockSize) return false;
        block->lastUse = ++clock_;
        block->take(within(offset), bytes);
        return true;
    }
    // Likewise rows of rowLength bytes, each stride (more than 0) bytes after the one before: the
    // rows from the first on that are each within a block holding bytes already. Returns how many
    // were.
    std::size_t writeRowsKnown(std::int64_t offset, std::span<const char> bytes, std::size_t rowLength,
                               std::size_t stride) {
        const std::size_t rows = bytes.size() / rowLength;
        std::size_t row = 0;
        while (row < rows) {
            Block* block = tabled(offset);
            const std::size_t at = within(offset);
            if (!block || !block->holding || at + rowLength > BlockSize) break;
            block->lastUse = ++clock_;
            // The rows that lie in this block, kept in locals: the copies could change any memory.
            const std::size_t fit = std::min(rows - row, (BlockSize - at - rowLength) / stride + 1);
            char* const into = block->bytes;
            std::uint64_t* const held = block->held;
            const char* from = bytes.data() + row * rowLength;
            if (stride % 64 == 0 && at % 64 + rowLength <= 64) {
                // Each row's marks lie in one word, at the same place in it: one mask for all.
                const std::uint64_t mask =
                    (rowLength == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << rowLength) - 1) << (at % 64);
                for (std::size_t i = 0, to = at; i < fit; ++i, to += stride, from += rowLength) {
                    copyRow(into + to, from, rowLength);
                    held[to / 64] |= mask;
                }
            } else {
                for (std::size_t i = 0, to = at; i < fit; ++i, to += stride, from += rowLength) {
                    copyRow(into + to, from, rowLength);
                    markHeld(held, to, rowLength);
                }
            }
            block->noteHeld(at, at + (fit - 1) * stride + rowLength);
            row += fit;
            offset += static_cast<std::int64_t>(fit * stride);
        }
        return row;
    }
    // The same rows, only when every one lies within a block holding bytes already: then all are
    // written and nothing can fail; otherwise none is, and false.
    bool writeRowsAllKnown(std::int64_t offset, std::span<const char> bytes, std::size_t rowLength, std::size_t stride) {
        const std::size_t rows = bytes.size() / rowLength;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::int64_t rowOffset = offset + static_cast<std::int64_t>(row * stride);
            const Block* block = tabled(rowOffset);
            if (!block || !block->holding || within(rowOffset) + rowLength > BlockSize) return false;
        }
        return writeRowsKnown(offset, bytes, rowLength, stride) == rows;
    }
    // Every held byte reaches the file. After a failure nothing is held any more and every block
    // is read again when needed: the file keeps what it took.
    CacheFailure writeBack();
    bool holdsBytes() const { return heldBlocks_ != 0; }

private:
    static constexpr std::size_t HeldWords = BlockSize / 64;
    // Block indices below this are found through a table; beyond it (past 2 GB) by a search.
    static constexpr std::int64_t TabledIndices = 65536;

    // A row of 8 to 16 bytes (a tile's cell row) as two moves of eight that may overlap, which
    // costs less than a call; any other length through memcpy.
    static void copyRow(char* to, const char* from, std::size_t count) {
        if (count < 8 || count > 16) {
            std::memcpy(to, from, count);
            return;
        }
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    }
    // Marks count bytes (at least one) from at as held, a bit a byte.
    static void markHeld(std::uint64_t* held, std::size_t at, std::size_t count) {
        const std::size_t last = at + count - 1;
        std::size_t word = at / 64;
        const std::uint64_t first = ~std::uint64_t{0} << (at % 64);
        const std::uint64_t final = ~std::uint64_t{0} >> (63 - last % 64);
        if (word == last / 64) {
            held[word] |= first & final;
            return;
        }
        held[word] |= first;
        while (++word < last / 64) held[word] = ~std::uint64_t{0};
        held[word] |= final;
    }

    struct Block {
        std::int64_t index = -1;  // offset / BlockSize, or -1 while unused
        bool loaded = false;      // the bytes not held are the file's
        bool holding = false;     // some byte is held
        std::uint64_t lastUse = 0;  // the clock at its last access
        char* bytes = nullptr;          // its BlockSize bytes in storage_
        std::uint64_t* held = nullptr;  // while holding: HeldWords words of heldBits_, a bit a byte
        // The words of held that may have marks: a write-back looks at these and clears only them.
        std::size_t heldFrom = HeldWords;
        std::size_t heldTo = 0;

        bool isHeld(std::size_t at) const { return (held[at / 64] >> (at % 64)) & 1u; }
        // Bytes from at up to end (past the last) are marked.
        void noteHeld(std::size_t at, std::size_t end) {
            heldFrom = std::min(heldFrom, at / 64);
            heldTo = std::max(heldTo, (end - 1) / 64 + 1);
        }
        void take(std::size_t at, std::span<const char> from) {
            if (from.empty()) return;
            std::memcpy(bytes + at, from.data(), from.size());
            markHeld(held, at, from.size());
            noteHeld(at, at + from.size());
        }
    };
    struct Descriptor {
        int fd;
        bool writable;
    };

    // Offsets are never negative.
    static std::int64_t blockOf(std::int64_t offset) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) / BlockSize);
    }
    static std::size_t within(std::int64_t offset) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(offset) % BlockSize);
    }
    // The block of offset, found through the table; null when it has none or lies past it.
    Block* tabled(std::int64_t offset) {
        const auto index = static_cast<std::size_t>(blockOf(offset));
        if (index >= slotOf_.size()) return nullptr;
        const std::uint8_t slot = slotOf_[index];
        return slot == 0 ? nullptr : &blocks_[slot - 1u];
    }
    CacheFailure readBlocks(int fd, std::int64_t offset, std::span<char> into);
    CacheFailure writeBlocks(std::int64_t offset, std::span<const char> bytes);
    Block& blockFor(std::int64_t index);
    Block* freeBlock();
    void place(Block& block, std::int64_t index);
    Block* find(std::int64_t index);
    CacheFailure load(int fd, Block& block);
    CacheFailure writeBack(Block& block);
    CacheFailure holdRoomFor(const Block& block);
    CacheFailure forgetAfter(CacheFailure failure, Block& failed);
    void startHolding(Block& block);
    void stopHolding(Block& block);
    int writer() const;

    FileSystem& fileSystem_;
    // One allocation each, whose pages the system provides only as blocks come into use.
    std::unique_ptr<char[]> storage_;
    std::vector<std::uint64_t> heldBits_;  // the marks of MaxHeldBlocks blocks
    std::vector<std::uint64_t*> freeMarks_;  // those not taken by a holding block, all zero
    std::vector<Block> blocks_;
    std::vector<std::int64_t> indices_;  // the index of each block, kept together for a search
    // For each index of a block ever used (up to TabledIndices), 1 + its block's slot, or 0.
    std::vector<std::uint8_t> slotOf_;
    std::unique_ptr<char[]> scratch_;  // a block as the file holds it, before held bytes are laid over
    std::vector<Descriptor> descriptors_;
    std::size_t heldBlocks_ = 0;  // blocks holding bytes
    std::size_t unused_ = 0;      // blocks_[unused_] on were never used since the start or a failure
    std::vector<Block*> spent_;   // blocks written back that held no bytes read, newest last
    std::uint64_t clock_ = 0;  // ticks at every access
};

}  // namespace s2draw
