#pragma once
// The bytes of one disk file as every number that names it sees them, kept in a few aligned
// blocks so that one-byte transfers cost almost no system calls.
//
// - A get is served from a block read whole from the file; bytes past the file's end read as 0.
// - A put is held in its block and marked byte by byte. Held bytes go to the file in runs of
//   adjacent bytes, each run written where it belongs, so the file grows exactly as the puts
//   would make it grow (never truncated, nothing written into a gap).
// - At most MaxHeldBlocks blocks hold bytes at any moment: a put into a further block first
//   writes back the one held longest unused. So at most MaxUnwritten bytes are ever unwritten.
// - Nothing else changes the file while it is open, so a block once read stays true.
// Memory is fixed at construction, whatever the file's size; a block's bytes take room only once
// it is used, and only the few blocks that hold bytes have their marks.
#include <algorithm>
#include <cstdint>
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
        if (readRecent(offset, into)) return {};
        return readBlocks(fd, offset, into);
    }
    // Holds the bytes; may first write back an earlier block to stay within MaxHeldBlocks.
    CacheFailure write(std::int64_t offset, std::span<const char> bytes) {
        if (writeRecent(offset, bytes)) return {};
        return writeBlocks(offset, bytes);
    }
    // The converter's transfers mostly fall into the block of the one before: those are done at
    // once, with no call. False when the transfer needs more.
    bool readRecent(std::int64_t offset, std::span<char> into) {
        if (blockOf(offset) != fast_.readIndex || within(offset) + into.size() > BlockSize) return false;
        std::copy_n(fast_.bytes + within(offset), into.size(), into.begin());
        return true;
    }
    bool writeRecent(std::int64_t offset, std::span<const char> bytes) {
        if (blockOf(offset) != fast_.writeIndex || within(offset) + bytes.size() > BlockSize) return false;
        std::copy(bytes.begin(), bytes.end(), fast_.bytes + within(offset));
        markHeld(fast_.held, within(offset), bytes.size());
        return true;
    }
    // Every held byte reaches the file. After a failure nothing is held any more and every block
    // is read again when needed: the file keeps what it took.
    CacheFailure writeBack();
    bool holdsBytes() const { return heldBlocks_ != 0; }

private:
    static constexpr std::size_t HeldWords = BlockSize / 64;
    // Block indices below this are found through a table; beyond it (past 2 GB) by a search.
    static constexpr std::int64_t TabledIndices = 65536;

    // Marks count bytes from at as held, a bit a byte.
    static void markHeld(std::uint64_t* held, std::size_t at, std::size_t count) {
        while (count > 0) {
            const std::size_t bit = at % 64;
            const std::size_t ones = std::min(count, 64 - bit);
            held[at / 64] |= (ones == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << ones) - 1) << bit;
            at += ones;
            count -= ones;
        }
    }

    struct Block {
        std::int64_t index = -1;  // offset / BlockSize, or -1 while unused
        bool loaded = false;      // the bytes not held are the file's
        bool holding = false;     // some byte is held
        std::uint64_t lastUse = 0;  // when it stopped being the block of the last access
        char* bytes = nullptr;          // its BlockSize bytes in storage_
        std::uint64_t* held = nullptr;  // while holding: HeldWords words of heldBits_, a bit a byte

        bool isHeld(std::size_t at) const { return (held[at / 64] >> (at % 64)) & 1u; }
        void take(std::size_t at, std::span<const char> from) {
            std::copy(from.begin(), from.end(), bytes + at);
            markHeld(held, at, from.size());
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
    // Sets fast_ from recent_ after anything that may have changed either.
    void refreshFast();
    CacheFailure readBlocks(int fd, std::int64_t offset, std::span<char> into);
    CacheFailure writeBlocks(std::int64_t offset, std::span<const char> bytes);
    Block& blockFor(std::int64_t index);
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
    std::unique_ptr<std::uint8_t[]> slotOf_;  // for each tabled index, 1 + its block's slot, or 0
    std::unique_ptr<char[]> scratch_;  // a block as the file holds it, before held bytes are laid over
    std::vector<Descriptor> descriptors_;
    std::size_t heldBlocks_ = 0;  // blocks holding bytes
    std::uint64_t clock_ = 0;    // ticks when the block of the last access changes
    Block* recent_ = nullptr;    // the block of the last access, tried first
    // What the transfers within recent_ need, kept here to spare them a chain of loads.
    // A transfer inside it needs one comparison: each index is -1 when that kind of transfer must
    // take the whole way (the block is not loaded, or holds no bytes yet).
    struct Fast {
        std::int64_t readIndex = -1;    // the block's index while it is loaded
        std::int64_t writeIndex = -1;   // the block's index while it holds bytes
        char* bytes = nullptr;
        std::uint64_t* held = nullptr;  // its held bits
    } fast_;
};

}  // namespace s2draw
