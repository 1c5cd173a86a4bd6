#pragma once
// Map and colour words as writes of the way back: a run of words that change, one beside the
// next, is one write.
#include <cstdint>
#include <vector>

#include "format/ScreenPlaces.h"
#include "wayback/ImportPlan.h"

namespace s2draw {

// word's two bytes at the 0-based offset, joined to the last write when that ends there.
inline void appendWordWrite(std::vector<ByteWrite>& writes, std::int64_t offset, std::uint16_t word) {
    if (writes.empty() || writes.back().offset + std::ssize(writes.back().bytes) != offset) writes.push_back({offset, {}});
    const auto bytes = wordBytes(word);
    writes.back().bytes.insert(writes.back().bytes.end(), bytes.begin(), bytes.end());
}

}  // namespace s2draw
