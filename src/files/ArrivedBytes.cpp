/*
 * Serves positioned reads from a stream that can be read just once, by keeping the bytes in
 * fixed-size pieces. The read method first has arriveUpTo extend the kept bytes to the end of the
 * request, then copies across piece borders and zeroes what the stream did not supply.
 */
#include "files/ArrivedBytes.h"

#include <algorithm>

namespace s2draw {

SysResult ArrivedBytes::read(int fd, std::int64_t offset, std::span<char> into) {
    const std::int64_t end = offset + static_cast<std::int64_t>(into.size());
    if (const SysResult came = arriveUpTo(fd, end); came.failed()) return came;
    std::size_t done = 0;
    for (std::int64_t at = offset; at < std::min(end, arrived_);) {
        // Ten bytes at offset 65530 take 6 from the end of piece 0 and 4 from the start of piece
        // 1.
        const auto piece = static_cast<std::size_t>(at / static_cast<std::int64_t>(PieceSize));
        const auto within = static_cast<std::size_t>(at % static_cast<std::int64_t>(PieceSize));
        const std::size_t count = std::min(PieceSize - within, static_cast<std::size_t>(std::min(end, arrived_) - at));
        std::copy_n(pieces_[piece].get() + within, count, into.begin() + static_cast<std::ptrdiff_t>(done));
        done += count;
        at += static_cast<std::int64_t>(count);
    }
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(done), into.end(), 0);
    return {static_cast<std::int64_t>(done), 0};
}

// Each read fills the rest of the last piece with what has come, but waits only for the bytes up
// to end.
SysResult ArrivedBytes::arriveUpTo(int fd, std::int64_t end) {
    while (arrived_ < end && !ended_) {
        const auto piece = static_cast<std::size_t>(arrived_ / static_cast<std::int64_t>(PieceSize));
        const auto within = static_cast<std::size_t>(arrived_ % static_cast<std::int64_t>(PieceSize));
        // A new piece is due only when the last is full; one left part-filled by an earlier read
        // is filled further.
        if (pieces_.size() == piece) pieces_.push_back(std::make_unique_for_overwrite<char[]>(PieceSize));
        const std::span<char> room(pieces_.back().get() + within, PieceSize - within);
        const std::size_t needed = static_cast<std::size_t>(std::min<std::int64_t>(end - arrived_, static_cast<std::int64_t>(room.size())));
        const SysResult got = fileSystem_.readSome(fd, room, needed);
        if (got.failed()) return got;
        arrived_ += got.value;
        // Less than needed without an error means the stream has ended, and no later call reads
        // from it again.
        if (static_cast<std::size_t>(got.value) < needed) ended_ = true;
    }
    return {};
}

}  // namespace s2draw
