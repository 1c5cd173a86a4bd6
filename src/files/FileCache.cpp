#include "files/FileCache.h"

#include <algorithm>
#include <bit>
#include <cerrno>

namespace s2draw {

FileCache::FileCache(FileSystem& fileSystem)
    : fileSystem_(fileSystem),
      storage_(std::make_unique_for_overwrite<char[]>(Blocks * BlockSize)),
      heldBits_(MaxHeldBlocks * HeldWords),
      blocks_(Blocks),
      indices_(Blocks, -1),
      scratch_(std::make_unique_for_overwrite<char[]>(BlockSize)) {
    static_assert(Blocks < 256, "a slot fits the table's bytes");
    for (std::size_t i = 0; i < Blocks; ++i) blocks_[i].bytes = storage_.get() + i * BlockSize;
    for (std::size_t i = 0; i < MaxHeldBlocks; ++i) freeMarks_.push_back(heldBits_.data() + i * HeldWords);
}

// The block starts afresh as the one of index (-1: unused).
void FileCache::place(Block& block, std::int64_t index) {
    if (block.holding) stopHolding(block);
    const auto slot = static_cast<std::size_t>(&block - blocks_.data());
    if (block.index >= 0 && block.index < TabledIndices) slotOf_[static_cast<std::size_t>(block.index)] = 0;
    if (index >= 0 && index < TabledIndices) {
        const auto at = static_cast<std::size_t>(index);
        if (at >= slotOf_.size()) slotOf_.resize(at + 1, 0);
        slotOf_[at] = static_cast<std::uint8_t>(slot + 1);
    }
    block.index = index;
    block.loaded = false;
    indices_[slot] = index;
}

// Only a holding block has marks: few blocks hold bytes at once, so few marks exist.
void FileCache::startHolding(Block& block) {
    block.held = freeMarks_.back();
    freeMarks_.pop_back();
    block.holding = true;
    ++heldBlocks_;
}

void FileCache::stopHolding(Block& block) {
    if (block.heldTo > block.heldFrom) std::fill(block.held + block.heldFrom, block.held + block.heldTo, 0);
    block.heldFrom = HeldWords;
    block.heldTo = 0;
    freeMarks_.push_back(block.held);
    block.held = nullptr;
    block.holding = false;
    --heldBlocks_;
}

FileCache::~FileCache() = default;

void FileCache::attach(int fd, bool writable) { descriptors_.push_back({fd, writable}); }

void FileCache::detach(int fd) {
    std::erase_if(descriptors_, [fd](const Descriptor& d) { return d.fd == fd; });
}

int FileCache::writer() const {
    for (const Descriptor& d : descriptors_) {
        if (d.writable) return d.fd;
    }
    return -1;
}

FileCache::Block* FileCache::find(std::int64_t index) {
    if (index < TabledIndices) {
        const auto at = static_cast<std::size_t>(index);
        const std::uint8_t slot = at < slotOf_.size() ? slotOf_[at] : 0;
        return slot == 0 ? nullptr : &blocks_[slot - 1u];
    }
    const auto found = std::find(indices_.begin(), indices_.end(), index);
    return found == indices_.end() ? nullptr : &blocks_[static_cast<std::size_t>(found - indices_.begin())];
}

// A block already there, or one that holds nothing (there always is one, since few blocks may
// hold bytes): first one whose bytes serve no read (written back, never read), then one never
// used, then the one read longest ago. So writing keeps to a few blocks of memory.
FileCache::Block& FileCache::blockFor(std::int64_t index) {
    Block* block = find(index);
    if (!block) {
        block = freeBlock();
        place(*block, index);
    }
    block->lastUse = ++clock_;
    return *block;
}

FileCache::Block* FileCache::freeBlock() {
    while (!spent_.empty()) {
        Block* block = spent_.back();
        spent_.pop_back();
        if (block->index >= 0 && !block->loaded && !block->holding) return block;
    }
    if (unused_ < Blocks) return &blocks_[unused_++];
    Block* oldest = nullptr;
    for (Block& candidate : blocks_) {
        if (!candidate.holding && (!oldest || candidate.lastUse < oldest->lastUse)) oldest = &candidate;
    }
    return oldest;
}

CacheFailure FileCache::load(int fd, Block& block) {
    const std::int64_t base = block.index * static_cast<std::int64_t>(BlockSize);
    const bool direct = !block.holding;
    const std::span<char> target(direct ? block.bytes : scratch_.get(), BlockSize);
    SysResult got;
    do {
        got = fileSystem_.readAt(fd, target, base);
    } while (got.error == EINTR);
    if (got.failed()) return {got.error, false};
    std::fill(target.begin() + got.value, target.end(), 0);
    if (!direct) {
        for (std::size_t at = 0; at < BlockSize; ++at) {
            if (!block.isHeld(at)) block.bytes[at] = scratch_[at];
        }
    }
    block.loaded = true;
    return {};
}

CacheFailure FileCache::readBlocks(int fd, std::int64_t offset, std::span<char> into) {
    while (!into.empty()) {
        const std::size_t at = within(offset);
        const std::size_t count = std::min(into.size(), BlockSize - at);
        Block& block = blockFor(blockOf(offset));
        if (!block.loaded) {
            if (const CacheFailure failure = load(fd, block); failure.failed()) return failure;
        }
        std::copy_n(block.bytes + at, count, into.begin());
        into = into.subspan(count);
        offset += static_cast<std::int64_t>(count);
    }
    return {};
}

// Before a block that holds nothing takes bytes, the held blocks stay within their limit.
CacheFailure FileCache::holdRoomFor(const Block& block) {
    if (block.holding || heldBlocks_ < MaxHeldBlocks) return {};
    Block* oldest = nullptr;
    for (Block& candidate : blocks_) {
        if (candidate.holding && (!oldest || candidate.lastUse < oldest->lastUse)) {
            oldest = &candidate;
        }
    }
    return writeBack(*oldest);
}

CacheFailure FileCache::writeBlocks(std::int64_t offset, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const std::size_t at = within(offset);
        const std::size_t count = std::min(bytes.size(), BlockSize - at);
        Block& block = blockFor(blockOf(offset));
        if (const CacheFailure failure = holdRoomFor(block); failure.failed()) return failure;
        if (!block.holding) startHolding(block);
        block.take(at, bytes.first(count));
        bytes = bytes.subspan(count);
        offset += static_cast<std::int64_t>(count);
    }
    return {};
}

// Each run of adjacent held bytes is written with one call, where it belongs.
CacheFailure FileCache::writeBack(Block& block) {
    if (!block.holding) return {};
    const std::int64_t base = block.index * static_cast<std::int64_t>(BlockSize);
    std::size_t at = 64 * block.heldFrom;
    const std::size_t stop = 64 * block.heldTo;  // no marks lie beyond
    while (at < stop) {
        const std::uint64_t word = block.held[at / 64] >> (at % 64);
        if (word == 0) {
            at = (at / 64 + 1) * 64;
            continue;
        }
        at += static_cast<std::size_t>(std::countr_zero(word));
        std::size_t end = at;
        while (end < BlockSize) {
            const std::size_t shift = end % 64;
            const auto ones = static_cast<std::size_t>(std::countr_one(block.held[end / 64] >> shift));
            end += ones;
            if (ones < 64 - shift) break;
        }
        const std::span<const char> run(block.bytes + at, end - at);
        SysResult wrote;
        do {
            wrote = fileSystem_.writeAt(writer(), run, base + static_cast<std::int64_t>(at));
        } while (wrote.error == EINTR);
        if (wrote.failed()) return forgetAfter({wrote.error, false}, block);
        if (static_cast<std::size_t>(wrote.value) < run.size()) return forgetAfter({0, true}, block);
        at = end;
    }
    stopHolding(block);
    if (!block.loaded) spent_.push_back(&block);
    return {};
}

CacheFailure FileCache::writeBack() {
    for (Block& block : blocks_) {
        if (const CacheFailure failure = writeBack(block); failure.failed()) return failure;
    }
    return {};
}

// The bytes held in the other blocks were accepted before the failure and do not depend on the
// write that failed: they still go to the file (a failure of theirs is not reported on top of
// this one), so a passing fault loses no more than the run that it struck.
CacheFailure FileCache::forgetAfter(CacheFailure failure, Block& failed) {
    if (failed.holding) stopHolding(failed);
    for (Block& block : blocks_) {
        if (block.holding) writeBack(block);
    }
    for (Block& block : blocks_) place(block, -1);
    spent_.clear();
    unused_ = 0;
    return failure;
}

}  // namespace s2draw
