#include "format/WrittenScreen.h"

#include <algorithm>

namespace s2draw {

void WrittenScreen::write(const ByteWrite& write) {
    for (std::size_t at = 0; at < write.bytes.size(); ++at) {
        const std::int64_t offset = write.offset + static_cast<std::int64_t>(at);
        Chunk& chunk = chunks_[offset / ChunkBytes];
        const auto within = static_cast<std::size_t>(offset % ChunkBytes);
        chunk.bytes[within] = write.bytes[at];
        chunk.written |= std::uint32_t{1} << within;
    }
    size_ = std::max<std::uint64_t>(size_, static_cast<std::uint64_t>(write.offset) + write.bytes.size());
}

bool WrittenScreen::knownAt(std::int64_t offset, std::span<std::uint8_t> into) const {
    if (offset < 0) return false;
    // Runs of bytes that no write covers are read from the file's source at once.
    std::size_t heldFrom = 0;
    auto readHeld = [&](std::size_t end) {
        return heldFrom == end ||
               file_.readKnown(static_cast<std::int32_t>(offset + static_cast<std::int64_t>(heldFrom) + 1),
                               into.subspan(heldFrom, end - heldFrom));
    };
    for (std::size_t at = 0; at < into.size(); ++at) {
        const std::int64_t byte = offset + static_cast<std::int64_t>(at);
        const auto found = chunks_.find(byte / ChunkBytes);
        const auto within = static_cast<std::size_t>(byte % ChunkBytes);
        if (found == chunks_.end() || !((found->second.written >> within) & 1u)) continue;
        if (!readHeld(at)) return false;
        into[at] = found->second.bytes[within];
        heldFrom = at + 1;
    }
    return readHeld(into.size());
}

}  // namespace s2draw
