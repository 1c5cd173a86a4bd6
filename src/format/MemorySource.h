#pragma once
// A screen file's bytes held in memory. Reads past the end give 0, as reads of a file do.
#include <algorithm>
#include <cstdint>
#include <span>

#include "format/ScreenSource.h"

namespace s2draw {

class MemorySource final : public ScreenSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location&) override {
        readKnown(position, into);
    }

    bool readKnown(std::int32_t position, std::span<std::uint8_t> into) const override {
        // One byte inside the file is the common read: served without the general path's fill.
        if (into.size() == 1 && position >= 1 && static_cast<std::size_t>(position) <= bytes_.size()) {
            into[0] = bytes_[static_cast<std::size_t>(position - 1)];
            return true;
        }
        std::fill(into.begin(), into.end(), std::uint8_t{0});
        if (position < 1) return true;
        const std::size_t offset = static_cast<std::size_t>(position - 1);
        if (offset >= bytes_.size()) return true;
        const std::size_t count = std::min(into.size(), bytes_.size() - offset);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace s2draw
