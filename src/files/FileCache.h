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
// Memory is fixed at construction, whatever the file's size.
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
    static constexpr std::size_t Blocks = 16;
    static constexpr std::size_t MaxHeldBlocks = 2;
    static constexpr std::size_t MaxUnwritten = MaxHeldBlocks * BlockSize;

    explicit FileCache(FileSystem& fileSystem);
    ~FileCache();
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    // The descriptors of the numbers that name the file; held bytes go out through a writable one.
    void attach(int fd, bool writable);
    void detach(int fd);
    bool attached() const { return !descriptors_.empty(); }

    // Reads through fd (which can read) the blocks that are not known yet.
    CacheFailure read(int fd, std::int64_t offset, std::span<char> into);
    // Holds the bytes; may first write back an earlier block to stay within MaxHeldBlocks.
    CacheFailure write(std::int64_t offset, std::span<const char> bytes);
    // Every held byte reaches the file. After a failure nothing is held any more and every block
    // is read again when needed: the file keeps what it took.
    CacheFailure writeBack();
    bool holdsBytes() const { return heldBlocks_ != 0; }

private:
    struct Block;
    struct Descriptor {
        int fd;
        bool writable;
    };

    Block& blockFor(std::int64_t index);
    Block* find(std::int64_t index);
    CacheFailure load(int fd, Block& block);
    CacheFailure writeBack(Block& block);
    CacheFailure holdRoomFor(const Block& block);
    CacheFailure forgetAfter(CacheFailure failure);
    int writer() const;

    FileSystem& fileSystem_;
    std::vector<Block> blocks_;
    std::vector<char> scratch_;  // a block as the file holds it, before held bytes are laid over
    std::vector<Descriptor> descriptors_;
    std::size_t heldBlocks_ = 0;
    std::uint64_t clock_ = 0;    // ticks once per access, for choosing the block unused longest
    Block* recent_ = nullptr;    // the block of the last access, tried first
};

}  // namespace s2draw
