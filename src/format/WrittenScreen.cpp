#include "format/WrittenScreen.h"

#include <algorithm>
#include <bit>

namespace s2draw {

void WrittenScreen::write(const ByteWrite& write) {
    for (std::size_t at = 0; at < write.bytes.size(); ++at) {
        const std::int64_t offset = write.offset + static_cast<std::int64_t>(at);
        Chunk& chunk = chunks_[offset / ChunkBytes];
        if (chunk.written == 0) writtenChunks_.insert(offset / ChunkBytes);
        const auto within = static_cast<std::size_t>(offset % ChunkBytes);
        chunk.bytes[within] = write.bytes[at];
        chunk.written |= std::uint32_t{1} << within;
    }
    size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(write.offset) + write.bytes.size());
}

bool WrittenScreen::knownAt(std::int64_t offset, std::span<std::uint8_t> into) const {
    if (offset < 0) return false;
    // Most reads touch no write at all: those go to the file's source whole.
    const auto firstWritten = writtenChunks_.lower_bound(offset / ChunkBytes);
    if (into.empty() || firstWritten == writtenChunks_.end() ||
        *firstWritten > (offset + static_cast<std::int64_t>(into.size()) - 1) / ChunkBytes) {
        return into.empty() || file_.readKnown(static_cast<std::int32_t>(offset + 1), into);
    }
    // Runs of bytes that no write covers are read from the file's source at once; the writes are
    // looked up a chunk at a time, so that a read where nothing was written costs one look-up per
    // 32 bytes, not one per byte.
    std::size_t heldFrom = 0;
    auto readHeld = [&](std::size_t end) {
        return heldFrom == end ||
               file_.readKnown(static_cast<std::int32_t>(offset + static_cast<std::int64_t>(heldFrom) + 1),
                               into.subspan(heldFrom, end - heldFrom));
    };
    for (std::size_t at = 0; at < into.size();) {
        const std::int64_t byte = offset + static_cast<std::int64_t>(at);
        const auto within = static_cast<std::size_t>(byte % ChunkBytes);
        const std::size_t count = std::min(static_cast<std::size_t>(ChunkBytes) - within, into.size() - at);
        const auto found = chunks_.find(byte / ChunkBytes);
        // The chunk's written bytes within the read, a run of them at a time.
        std::uint32_t written = found == chunks_.end() ? 0 : found->second.written >> within;
        if (count < ChunkBytes) written &= (std::uint32_t{1} << count) - 1;
        for (unsigned i = 0; i < count && (written >> i) != 0;) {
            i += static_cast<unsigned>(std::countr_zero(written >> i));
            const auto run = static_cast<unsigned>(std::countr_one(written >> i));
            if (!readHeld(at + i)) return false;
            std::copy_n(found->second.bytes.begin() + static_cast<std::ptrdiff_t>(within + i), run,
                        into.begin() + static_cast<std::ptrdiff_t>(at + i));
            heldFrom = at + i + run;
            i += run;
        }
        at += count;
    }
    return readHeld(into.size());
}

}  // namespace s2draw
