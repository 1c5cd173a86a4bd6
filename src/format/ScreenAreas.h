#pragma once
// The four areas of a screen file that its picture reads, each held in a buffer of its own: the
// header, the map, the patterns that the map's words use, and the colour table. As a ScreenSource
// it serves ScreenFile's reads from them, so the commands read a picture with the dialogue's own
// code while holding only the bytes that it uses: a colour table near 16 MB costs 512 bytes, and
// patterns spread over 2 MB no more than the 256 KB that 4,096 tiles can use.
//
// The areas are found one after the other: the header is first, its places give the map and the
// colour table, and the map's words give the patterns. Whoever fills them reads each area's bytes
// from the file, 0 for those past its end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "format/ScreenFile.h"

namespace s2draw {

// Bytes from a 1-based position on.
struct AreaSpan {
    std::int64_t position = 1;
    std::size_t size = 0;
    std::int64_t end() const { return position + static_cast<std::int64_t>(size); }  // past the last
    bool operator==(const AreaSpan&) const = default;
};

class ScreenAreas final : public ScreenSource {
public:
    using Area = ScreenArea;
    static constexpr std::size_t AreaCount = 4;

    // Forgets every area; the buffers are kept for the next file.
    void clear();

    // Where the area lies: the header at once, the map and the colour table once the header is held
    // (whatever its signature), the patterns once the map is.
    AreaSpan span(Area area) const;

    // Room for the bytes of the header, the map or the colour table, for the caller to fill; held
    // from then on.
    std::span<std::uint8_t> hold(Area area);

    // The patterns are read in pieces of the pattern span, in the order of their places: each from
    // a 32-byte unit that a map word's pattern uses to the last used one within PieceSize bytes of
    // it, so that stretches that no pattern uses are not read. read fills into with the file's
    // bytes from the 1-based position on and returns 0, or a failure that ends the reading and is
    // returned.
    static constexpr std::size_t PieceSize = std::size_t{1} << 17;
    using PieceReader = std::function<int(std::int64_t position, std::span<std::uint8_t> into)>;
    int holdPatterns(const PieceReader& read);

    bool holds(Area area) const { return areas_[index(area)].held; }
    // The held bytes of the header, the map or the colour table, from the area's start on.
    std::span<const std::uint8_t> bytes(Area area) const;

    // Served from the first held area that holds every byte asked for. ScreenFile reads nothing
    // else once the areas are held: a read outside them is a fault of this program.
    void read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location& where) override;
    // The same where a read outside them is no fault: false (and into holds nothing that counts).
    bool readKnown(std::int32_t position, std::span<std::uint8_t> into) const override;

private:
    // A buffer grows in powers of two up to the area's largest size (256 KB for the patterns) and
    // never shrinks, and is not cleared: a small file costs little, and a worker's buffers move a
    // few times at most, which leaves few freed blocks behind.
    struct Held {
        AreaSpan span;
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t room = 0;
        bool held = false;
    };
    static std::size_t largest(Area area);
    static std::span<std::uint8_t> roomFor(Held& held, std::size_t size, std::size_t largest);
    // Copies the bytes from the held patterns; false when a unit of them is not held.
    bool readPatterns(std::int32_t position, std::span<std::uint8_t> into) const;

    static std::size_t index(Area area) { return static_cast<std::size_t>(area); }

    std::array<Held, AreaCount> areas_{};
    bool unitUsed(std::size_t unit) const { return (usedUnits_[unit / 64] >> (unit % 64)) & 1u; }

    // A bit for each 32-byte unit of the pattern span: a map word's pattern uses it.
    std::vector<std::uint64_t> usedUnits_;
    // For each used unit, its place among the held units (in the order of the span).
    std::unique_ptr<std::uint16_t[]> slots_;
    // The runs of used units in the order of the span: the first unit and the count.
    struct Run {
        std::size_t first;
        std::size_t count;
    };
    std::vector<Run> runs_;
    Held piece_;  // room for one piece
};

// Holds the areas of a screen file read through source (bytes in memory, or a file as some writes
// would leave it): only the header when the signature is missing, and then false.
bool holdScreenAreas(ScreenSource& source, ScreenAreas& areas);

}  // namespace s2draw
