#pragma once
// A screen file as it would read after some writes, without writing the file: the bytes written
// over what a source knows of it (the areas that a reading holds, format/ScreenAreas, or bytes in
// memory). It serves ScreenFile's reads as the written file would, so that a plan of the way back
// is read back with the readers' own code before a byte of the file changes.
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

#include "format/ScreenSource.h"

namespace s2draw {

// Bytes to put at a 0-based offset of the file; past its end the file grows, the gap zeros.
struct ByteWrite {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

class WrittenScreen final : public ScreenSource {
public:
    // file must outlive this; size is the file's size before the writes.
    WrittenScreen(const ScreenSource& file, std::uint64_t size) : file_(file), size_(size) {}

    // Later writes win where they overlap earlier ones, as they would in the file.
    void write(const ByteWrite& write);
    // The file's size after the writes.
    std::uint64_t size() const { return size_; }

    // The bytes from the 0-based offset on: written, else known to the file's source; false when
    // some byte is neither (a byte of the file that a reading did not keep), into then holding
    // nothing that counts.
    bool knownAt(std::int64_t offset, std::span<std::uint8_t> into) const;
    bool readKnown(std::int32_t position, std::span<std::uint8_t> into) const override {
        return knownAt(std::int64_t{position} - 1, into);
    }

    // A byte that is neither written nor known reads as 0: only a faulty plan makes the readers ask
    // for one, and the picture read back then shows it.
    void read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location&) override {
        if (knownAt(std::int64_t{position} - 1, into)) return;
        for (std::size_t at = 0; at < into.size(); ++at) {  // again byte by byte, each known or 0
            if (!knownAt(std::int64_t{position} - 1 + static_cast<std::int64_t>(at), into.subspan(at, 1))) into[at] = 0;
        }
    }

private:
    static constexpr std::int64_t ChunkBytes = 32;
    struct Chunk {
        std::array<std::uint8_t, ChunkBytes> bytes{};
        std::uint32_t written = 0;  // a bit for each byte written
    };
    const ScreenSource& file_;
    std::uint64_t size_;
    std::unordered_map<std::int64_t, Chunk> chunks_;  // by offset / 32
    std::set<std::int64_t> writtenChunks_;            // the keys of chunks_, in order
};

}  // namespace s2draw
