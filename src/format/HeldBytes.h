#pragma once
// A stretch of a file's bytes held in memory over what another source knows of the file: the way
// back holds so the stretch that map words can reach (about 2 MB), where an allocation of patterns
// looks for one that the file holds already, while the rest of the file stays unread.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "format/ScreenSource.h"

namespace s2draw {

class HeldBytes final : public ScreenSource {
public:
    // bytes are the file's from the 0-based offset on (up to its end, or less); both sources must
    // outlive this. A file of size bytes reads as 0 from its end on.
    HeldBytes(ScreenSource& rest, std::int64_t offset, std::span<const std::uint8_t> bytes, std::uint64_t size)
        : rest_(rest), offset_(offset), bytes_(bytes), size_(static_cast<std::int64_t>(size)) {}

    bool readKnown(std::int32_t position, std::span<std::uint8_t> into) const override {
        const std::int64_t first = std::int64_t{position} - 1 - offset_;
        const std::int64_t held = std::ssize(bytes_);
        // Held up to the file's end: what lies past the end is known too, as 0.
        const std::int64_t known = offset_ + held == size_ ? INT64_MAX : held;
        if (first < 0 || first + std::ssize(into) > known) return rest_.readKnown(position, into);
        const std::int64_t copied = std::clamp<std::int64_t>(held - first, 0, std::ssize(into));
        if (copied > 0) std::copy_n(bytes_.begin() + first, copied, into.begin());
        std::fill(into.begin() + copied, into.end(), std::uint8_t{0});
        return true;
    }
    void read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location& where) override {
        if (!readKnown(position, into)) rest_.read(position, into, where);
    }

private:
    ScreenSource& rest_;
    std::int64_t offset_;
    std::span<const std::uint8_t> bytes_;
    std::int64_t size_;
};

}  // namespace s2draw
