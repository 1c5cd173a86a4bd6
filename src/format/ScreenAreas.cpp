/*
 * Keeps the four areas of a screen file in memory and answers reads from them by file position.
 * The areas depend on one another: the header gives the places of the map and the colours, and the
 * header and map words together give the span of the patterns, so they are held in that order.
 * Header, map and colours are kept as they lie in the file, while the patterns are packed down to
 * the units that map words use. That packing is shared state: the used bits, the slots and the
 * store must all come from the same holdPatterns run.
 */
#include "format/ScreenAreas.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>


namespace s2draw {

namespace {
constexpr std::size_t Unit = PatternUnit;  // the bytes that one step of a map word moves by
}  // namespace

// The rooms stay allocated, so the next screen can reuse them.
void ScreenAreas::clear() {
    for (Held& area : areas_) area.held = false;
}

namespace {

// ByteSpan counts from 0 and positions count from 1, so offset 0 becomes position 1.
AreaSpan areaSpan(ByteSpan span) { return {span.first + 1, static_cast<std::size_t>(span.size())}; }

// The lowest and highest of the held map's words.
std::pair<MapEntry, MapEntry> wordRange(std::span<const std::uint8_t> map) {
    MapEntry lowest = 0xFFFF;
    MapEntry highest = 0;
    for (std::size_t at = 0; at < map.size(); at += 2) {
        const MapEntry word = wordAt(&map[at]);
        lowest = std::min(lowest, word);
        highest = std::max(highest, word);
    }
    return {lowest, highest};
}

}  // namespace

std::span<const std::uint8_t> ScreenAreas::bytes(Area area) const {
    const Held& held = areas_[index(area)];
    return {held.bytes.get(), held.span.size};
}

// For the map, colours and patterns the header must be held and filled, and for the patterns the
// map too; asking earlier throws.
AreaSpan ScreenAreas::span(Area area) const {
    if (area == Area::Header) return areaSpan(headerSpan());
    if (!holds(Area::Header)) throw std::logic_error("ScreenAreas: the header is not held yet");
    const ScreenPlaces places = placesOf(bytes(Area::Header).first<HeaderSize>());
    switch (area) {
        case Area::Header: break;
        case Area::Map: return areaSpan(mapSpan(places));
        case Area::Colors: return areaSpan(colorSpan(places));
        case Area::Patterns: {
            // Without this check, stale map bytes of an earlier screen could decide the span.
            if (!holds(Area::Map)) throw std::logic_error("ScreenAreas: the map is not held yet");
            const auto [lowest, highest] = wordRange(bytes(Area::Map));
            return areaSpan(patternSpan(places, lowest, highest));
        }
    }
    return {};
}

std::size_t ScreenAreas::largest(Area area) {
    switch (area) {
        case Area::Header: return HeaderSize;
        case Area::Map: return 2 * std::size_t{TileCount};
        case Area::Colors: return 2 * std::size_t{ColorCount};
        case Area::Patterns: return std::size_t{TileCount} * PatternBytes;  // two units a tile
    }
    return 0;
}

// Growing discards the old contents, and any span returned earlier for the same Held then dangles.
// Sizes round up to a power of two, capped at largest: 5000 bytes get 8192 unless largest is
// lower. So size must not exceed largest.
std::span<std::uint8_t> ScreenAreas::roomFor(Held& held, std::size_t size, std::size_t largest) {
    if (held.room < size) {
        const std::size_t room = std::min(std::bit_ceil(size), largest);
        held.bytes.reset();  // the old room goes first: never both at once
        held.room = 0;
        held.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(room);
        held.room = room;
    }
    return {held.bytes.get(), size};
}

// Returns room that is not filled yet, though the area counts as held from here on: the caller
// must fill it before anything reads the area.
std::span<std::uint8_t> ScreenAreas::hold(Area area) {
    if (area == Area::Patterns) throw std::logic_error("ScreenAreas: the patterns are held by holdPatterns");
    Held& held = areas_[index(area)];
    held.held = false;
    held.span = span(area);
    const std::span<std::uint8_t> room = roomFor(held, held.span.size, largest(area));
    held.held = true;
    return room;
}

// Marks the used units, gives them consecutive slots in file order, then reads them in pieces into
// the packed store. If read fails, its code is returned and the patterns stay not held.
int ScreenAreas::holdPatterns(const PieceReader& read) {
    Held& patterns = areas_[index(Area::Patterns)];
    patterns.held = false;
    patterns.span = span(Area::Patterns);
    const std::size_t units = patterns.span.size / Unit;

    // A pattern takes the unit of its word and the next one.
    const std::span<const std::uint8_t> map = bytes(Area::Map);
    const MapEntry lowest = wordRange(map).first;
    // One bit a unit, counted from the lowest word's unit. The span must reach one unit past the
    // highest word, since the loop below marks that one too.
    usedUnits_.assign((units + 63) / 64, 0);
    for (std::size_t at = 0; at < map.size(); at += 2) {
        const std::size_t unit = wordAt(&map[at]) - lowest;
        usedUnits_[unit / 64] |= std::uint64_t{1} << (unit % 64);
        usedUnits_[(unit + 1) / 64] |= std::uint64_t{1} << ((unit + 1) % 64);
    }

    // Each used unit's place, and the runs of them, from the bits that are set.
    constexpr std::size_t MostUnits = 0xFFFF + 2;
    if (!slots_) slots_ = std::make_unique_for_overwrite<std::uint16_t[]>(MostUnits);
    runs_.clear();
    // With map words 10, 12 and 20, units 0 to 3, 10 and 11 are used: the runs are {0, 4} and {10,
    // 2}, and unit 10 gets slot 4. Slots of unused units keep whatever they had, so a slot means
    // something only where the unit's bit is set.
    std::uint16_t used = 0;
    for (std::size_t word = 0; word < usedUnits_.size(); ++word) {
        for (std::uint64_t bits = usedUnits_[word]; bits != 0; bits &= bits - 1) {
            const std::size_t unit = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            slots_[unit] = used++;
            if (!runs_.empty() && runs_.back().first + runs_.back().count == unit) {
                ++runs_.back().count;
            } else {
                runs_.push_back({unit, 1});
            }
        }
    }
    const std::span<std::uint8_t> store = roomFor(patterns, std::size_t{used} * Unit, largest(Area::Patterns));

    // A piece from a run's start to the end of the last run that fits in PieceSize bytes; a run
    // longer than that is read in pieces of its own.
    constexpr std::size_t PieceUnits = PieceSize / Unit;
    for (std::size_t next = 0; next < runs_.size();) {
        const std::size_t start = runs_[next].first;
        std::size_t end = start;  // past the last unit read
        std::size_t last = next;  // past the last run read whole
        // Gaps between runs are read along and dropped, which trades some bytes for fewer reads.
        // Runs {0, 4} and {10, 2} make one piece of 12 units if that many fit, of which 6 are
        // copied.
        while (last < runs_.size() && runs_[last].first + runs_[last].count - start <= PieceUnits) {
            end = runs_[last].first + runs_[last].count;
            ++last;
        }
        const bool split = last == next;  // one run longer than a piece: its first PieceUnits
        if (split) end = start + PieceUnits;
        const std::span<std::uint8_t> piece = roomFor(piece_, (end - start) * Unit, PieceSize);
        if (const int failure = read(patterns.span.position + static_cast<std::int64_t>(start * Unit), piece)) return failure;
        for (std::size_t run = next; run < (split ? next + 1 : last); ++run) {
            // Units of a run have consecutive slots, so one copy serves the whole run, or the part
            // of a split one that was read.
            const std::size_t count = std::min(runs_[run].first + runs_[run].count, end) - runs_[run].first;
            std::copy_n(piece.data() + (runs_[run].first - start) * Unit, count * Unit,
                        store.data() + std::size_t{slots_[runs_[run].first]} * Unit);
        }
        if (split) {
            runs_[next].first += PieceUnits;  // the rest of the run comes next
            runs_[next].count -= PieceUnits;
        } else {
            next = last;
        }
    }
    patterns.held = true;
    return 0;
}

// Goes unit by unit, since neighbours in the store need not be neighbours in the file. On an
// unused unit it gives up, and into may then be partly overwritten.
bool ScreenAreas::readPatterns(std::int32_t position, std::span<std::uint8_t> into) const {
    const Held& patterns = areas_[index(Area::Patterns)];
    if (!patterns.held || position < patterns.span.position ||
        std::int64_t{position} + static_cast<std::int64_t>(into.size()) > patterns.span.end()) {
        return false;
    }
    auto offset = static_cast<std::size_t>(position - patterns.span.position);
    for (std::size_t done = 0; done < into.size();) {
        const std::size_t unit = offset / Unit;
        if (!unitUsed(unit)) return false;
        const std::size_t within = offset % Unit;
        const std::size_t count = std::min(Unit - within, into.size() - done);
        std::copy_n(patterns.bytes.get() + std::size_t{slots_[unit]} * Unit + within, count, into.data() + done);
        done += count;
        offset += count;
    }
    return true;
}

// A read must lie wholly within one area; one that straddles two is not known, even if both are
// held.
bool ScreenAreas::readKnown(std::int32_t position, std::span<std::uint8_t> into) const {
    // The patterns first: they are most of the reads.
    if (readPatterns(position, into)) return true;
    for (const Area area : {Area::Map, Area::Colors, Area::Header}) {
        const Held& held = areas_[index(area)];
        if (!held.held || position < held.span.position ||
            std::int64_t{position} + static_cast<std::int64_t>(into.size()) > held.span.end()) {
            continue;
        }
        const auto offset = static_cast<std::size_t>(position - held.span.position);
        std::copy_n(held.bytes.get() + offset, into.size(), into.begin());
        return true;
    }
    return false;
}

void ScreenAreas::read(std::int32_t position, std::span<std::uint8_t> into, const std::source_location&) {
    if (!readKnown(position, into)) throw std::logic_error("ScreenAreas: a read outside the areas held");
}

// Fills areas from source, replacing what they held. False means the signature did not match; then
// the header alone is held.
bool holdScreenAreas(ScreenSource& source, ScreenAreas& areas) {
    auto copyFrom = [&source](std::int64_t position, std::span<std::uint8_t> into) {
        source.read(static_cast<std::int32_t>(position), into, std::source_location::current());
        // source.read returns no status, so this is always 0 and the result of holdPatterns below
        // carries no news.
        return 0;
    };
    using Area = ScreenAreas::Area;
    areas.clear();
    copyFrom(areas.span(Area::Header).position, areas.hold(Area::Header));
    // The check reads through areas, so the header must be filled by now.
    if (!ScreenFile(areas).checkSignature()) return false;
    // The two arguments may be evaluated in either order: span needs just the header here, and
    // hold does not change it.
    for (const Area area : {Area::Map, Area::Colors}) copyFrom(areas.span(area).position, areas.hold(area));
    areas.holdPatterns(copyFrom);
    return true;
}

}  // namespace s2draw
