#pragma once
// Where a ScreenFile's bytes come from: the dialogue's numbered input file (converter/), the areas
// of a file that the commands read (ScreenAreas), bytes held in memory (MemorySource, HeldBytes),
// or a file as a plan's writes would leave it (WrittenScreen). Every read is positioned and bytes
// past the end read as 0.
#include <cstdint>
#include <source_location>
#include <span>

namespace s2draw {

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Fills into with the bytes that start at the 1-based position, as that many one-byte reads in
    // a row would give them. where is the caller's call site, which a failing read reports.
    virtual void read(std::int32_t position, std::span<std::uint8_t> into,
                      const std::source_location& where) = 0;
    // The same bytes as one read: where the source is a device, all that it has at once, the rest
    // 0. The signature is read so.
    virtual void readAtOnce(std::int32_t position, std::span<std::uint8_t> into,
                            const std::source_location& where) {
        read(position, into, where);
    }
    // The same bytes where the source holds them all, with no read that can fail or wait (bytes in
    // memory, the areas that a reading holds): false where it does not, into then holding nothing
    // that counts. The way back reads its checks so.
    virtual bool readKnown(std::int32_t /*position*/, std::span<std::uint8_t> /*into*/) const { return false; }
};

}  // namespace s2draw
