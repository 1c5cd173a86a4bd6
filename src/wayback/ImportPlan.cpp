#include "wayback/ImportPlan.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "format/MemorySource.h"
#include "format/TileSharing.h"
#include "format/TileWalk.h"

namespace s2draw {

namespace {

constexpr std::size_t Pixels = ScreenPicture::PixelCount;
constexpr int MaxColorLines = 10;

std::string pixelName(std::size_t pixel) {
    return std::to_string(pixel % ImageSide) + "," + std::to_string(pixel / ImageSide);
}

std::string hexColor(Rgb color) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color.red, color.green, color.blue);
    return text;
}

// The file as the reader sees it: places, map words, indices and colours.
struct CurrentScreen {
    ScreenFile::Places places;
    std::array<MapEntry, TileCount> words{};
    std::unique_ptr<ScreenPicture> picture = std::make_unique<ScreenPicture>();

    explicit CurrentScreen(std::span<const std::uint8_t> file) {
        MemorySource source(file);
        ScreenFile screen(source);
        places = screen.readPlaces();
        words = readMapWords(screen);
        ScreenFile again(source);
        again.readPlaces();
        readPicture(again, *picture);
    }
};

// The areas that a pattern write must never change.
struct Area {
    std::int64_t first, end;
    const char* name;
};

std::array<Area, 3> protectedAreas(const CurrentScreen& screen) {
    return {{{headerSpan().first, headerSpan().end, "the header"},
             {mapSpan(screen.places).first, mapSpan(screen.places).end, "the map"},
             {colorSpan(screen.places).first, colorSpan(screen.places).end, "the colour table"}}};
}

const Area* areaTouched(const std::array<Area, 3>& areas, std::int64_t first, std::int64_t end) {
    for (const Area& area : areas) {
        if (first < area.end && area.first < end) return &area;
    }
    return nullptr;
}

bool paletteIsTable(const std::vector<Rgb>& palette, const std::array<ColorWord, ColorCount>& table) {
    auto allAs = [&](auto expand) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (palette[i] != expand(table[i])) return false;
        }
        return true;
    };
    return allAs(rawColor) || allAs(fullRangeColor);
}

// The target indices and colour table, or the problems that leave them unknown.
void planColors(const InputPicture& picture, const CurrentScreen& screen, ImportOptions options, ImportPlan& plan) {
    ScreenPicture& target = *plan.target;
    target.colors = screen.picture->colors;
    const bool direct = picture.kind == PictureKind::Gray ||
                        (picture.kind == PictureKind::Indexed &&
                         (options.palette || paletteIsTable(picture.palette, screen.picture->colors)));
    if (options.palette) {
        if (picture.kind != PictureKind::Indexed) {
            plan.problems.push_back("--palette takes an indexed picture's palette, and this picture has none");
            return;
        }
        for (std::size_t i = 0; i < picture.palette.size() && i < ColorCount; ++i) {
            const ColorWord old = target.colors[i];
            target.colors[i] = colorWordOf(fiveBitColor(picture.palette[i]), (old & 0x8000u) != 0);
            if (target.colors[i] != old) ++plan.colorsChanged;
        }
    }
    if (direct) {
        std::copy(picture.values.begin(), picture.values.end(), target.indices.begin());
        return;
    }
    // Colours as 15-bit keys: the table's once, a picture's pixel by one lookup of its 8-bit colour
    // taken to 5 bits. The lowest index of each key serves the pixels whose own index lost its colour.
    constexpr auto key = [](Rgb five) { return (five.red << 10) | (five.green << 5) | five.blue; };
    std::array<int, ColorCount> tableKey{};
    std::vector<std::int16_t> lowest(1 << 15, -1);
    for (int index = ColorCount - 1; index >= 0; --index) {
        tableKey[static_cast<std::size_t>(index)] = key(colorComponents(target.colors[static_cast<std::size_t>(index)]));
        lowest[static_cast<std::size_t>(tableKey[static_cast<std::size_t>(index)])] = static_cast<std::int16_t>(index);
    }
    std::array<int, ColorCount> paletteKey{};  // an indexed picture's colours, each once
    for (std::size_t i = 0; i < picture.palette.size() && i < ColorCount; ++i) paletteKey[i] = key(fiveBitColor(picture.palette[i]));
    const bool indexed = picture.kind == PictureKind::Indexed;
    std::size_t foreign = 0;
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
        const int wanted = indexed ? paletteKey[picture.values[pixel]] : key(fiveBitColor(picture.colors[pixel]));
        const std::uint8_t own = screen.picture->indices[pixel];
        if (tableKey[own] == wanted) {
            target.indices[pixel] = own;
        } else if (const int found = lowest[static_cast<std::size_t>(wanted)]; found >= 0) {
            target.indices[pixel] = static_cast<std::uint8_t>(found);
        } else if (++foreign <= MaxColorLines) {
            plan.problems.push_back("pixel " + pixelName(pixel) + ": colour " + hexColor(picture.colorAt(pixel)) +
                                    " is not in the colour table");
        }
    }
    if (foreign > MaxColorLines) {
        plan.problems.push_back(std::to_string(foreign) + " pixels in all have colours that are not in the colour table");
    }
}

std::string_view patternView(const TilePattern& pattern) {
    return {reinterpret_cast<const char*>(pattern.data()), pattern.size()};
}

}  // namespace

std::string tileName(int tile) {
    const int column = tile % MapTiles, row = tile / MapTiles;
    return "tile " + std::to_string(column) + "," + std::to_string(row) + " (pixels " +
           std::to_string(column * CellSize) + "," + std::to_string(row * CellSize) + " to " +
           std::to_string(column * CellSize + CellSize - 1) + "," + std::to_string(row * CellSize + CellSize - 1) + ")";
}

ImportPlan planImport(std::span<const std::uint8_t> file, const InputPicture& picture, ImportOptions options) {
    ImportPlan plan;
    const CurrentScreen screen(file);
    planColors(picture, screen, options, plan);
    if (!plan.problems.empty()) return plan;

    const ScreenPicture& target = *plan.target;
    std::vector<TilePattern> wanted(TileCount);
    std::vector<std::uint8_t> changed(TileCount, 0);  // bytes, not bits: read at every tile
    for (int tile = 0; tile < TileCount; ++tile) {
        wanted[static_cast<std::size_t>(tile)] = tilePatternOf(target.indices, tile);
        changed[static_cast<std::size_t>(tile)] =
            wanted[static_cast<std::size_t>(tile)] != tilePatternOf(screen.picture->indices, tile);
        if (changed[static_cast<std::size_t>(tile)]) ++plan.tilesChanged;
    }

    // A changed tile stays in place unless a tile that reads its bytes wants them otherwise, or its
    // changed bytes lie on an area that patterns must leave alone. With allocate, such a tile moves
    // away, and then constrains no other tile: later tiles are judged without it.
    const TileSharing sharing(screen.words, screen.places.patternBase);
    const auto areas = protectedAreas(screen);
    std::vector<std::uint8_t> moved(TileCount, 0);
    std::vector<std::string> conflicts;
    // The tiles of each word as counts of what they want (the whole pattern, the top half, the
    // bottom half) over the tiles that still read there, so that whether some reader of a tile's
    // bytes wants them otherwise is a lookup, whatever the number of readers: a map of one word
    // (every tile reading one pattern) costs no more than any other. Built for a word when first
    // asked; the views point into wanted, which does not move.
    enum Part { Whole, Top, Bottom };
    auto partOf = [&wanted](std::size_t tile, Part part) {
        const auto* bytes = reinterpret_cast<const char*>(wanted[tile].data());
        constexpr std::size_t Half = PatternBytes / 2;
        return part == Whole ? std::string_view(bytes, PatternBytes)
                             : std::string_view(bytes + (part == Top ? 0 : Half), Half);
    };
    struct WordReaders {
        int reading = 0;  // tiles of the word that have not moved away
        std::array<std::unordered_map<std::string_view, int>, 3> wanting;  // by Part: how many want these bytes
        int first = -1;                        // the lowest tile of the word
        std::array<int, 3> firstOther{-1, -1, -1};  // by Part: the lowest whose part differs from first's
    };
    std::unordered_map<std::int64_t, WordReaders> readers;
    auto readersOf = [&](std::int64_t word) -> WordReaders* {
        const auto tiles = sharing.tilesWithWord(word);
        if (tiles.empty()) return nullptr;
        const auto [at, fresh] = readers.try_emplace(word);
        WordReaders& r = at->second;
        if (fresh) {
            r.first = tiles.front();
            for (const std::uint16_t tile : tiles) {
                for (const Part part : {Whole, Top, Bottom}) {
                    if (r.firstOther[part] < 0 && partOf(tile, part) != partOf(tiles.front(), part)) r.firstOther[part] = tile;
                    if (!moved[tile]) ++r.wanting[part][partOf(tile, part)];
                }
                if (!moved[tile]) ++r.reading;
            }
        }
        return &r;
    };
    // A tile that reads bytes of tile's and wants them otherwise (and has not moved away), of the
    // same word first, then of the word below, then of the word above; -1 when none. While no tile
    // has moved it is the lowest such tile of that word.
    auto disagreeingReader = [&](int tile) {
        const std::int64_t own = sharing.word(tile);
        for (const std::int64_t near : {own, own - 1, own + 1}) {
            WordReaders* r = readersOf(near);
            if (!r) continue;
            // The word below reads my top half as its bottom half; the word above my bottom half as its top.
            const Part mine = near == own ? Whole : near < own ? Top : Bottom;
            const Part theirs = near == own ? Whole : near < own ? Bottom : Top;
            const std::string_view bytes = partOf(static_cast<std::size_t>(tile), mine);
            const auto alike = r->wanting[theirs].find(bytes);
            if (r->reading == (alike == r->wanting[theirs].end() ? 0 : alike->second)) continue;
            if (partOf(static_cast<std::size_t>(r->first), theirs) != bytes) return r->first;
            return r->firstOther[theirs];
        }
        return -1;
    };
    auto moveAway = [&](int tile) {
        WordReaders& r = *readersOf(sharing.word(tile));  // counted with the tile still there
        moved[static_cast<std::size_t>(tile)] = 1;
        --r.reading;
        for (const Part part : {Whole, Top, Bottom}) --r.wanting[part][partOf(static_cast<std::size_t>(tile), part)];
    };
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!changed[static_cast<std::size_t>(tile)]) continue;
        const TilePattern& mine = wanted[static_cast<std::size_t>(tile)];
        const TilePattern before = tilePatternOf(screen.picture->indices, tile);
        const std::int64_t start = sharing.patternOffset(tile);
        std::string with;
        // Byte by byte only where the pattern reaches an area at all, which is rare.
        const bool nearArea = areaTouched(areas, start, start + PatternBytes) != nullptr;
        for (std::size_t at = 0; nearArea && at < mine.size() && with.empty(); ++at) {
            if (mine[at] == before[at]) continue;
            const auto offset = start + static_cast<std::int64_t>(at);
            if (const Area* area = areaTouched(areas, offset, offset + 1)) with = area->name;
        }
        if (with.empty()) {
            if (const int other = disagreeingReader(tile); other >= 0) {
                with = "tile " + std::to_string(other % MapTiles) + "," + std::to_string(other / MapTiles);
            }
        }
        if (with.empty()) continue;
        if (options.allocate) {
            moveAway(tile);
        } else {
            conflicts.push_back(tileName(tile) + " shares pattern bytes with " + with);
        }
    }
    if (!conflicts.empty()) {
        plan.problems = std::move(conflicts);
        plan.problems.push_back(plan.problems.size() == 1
                                    ? "1 tile cannot change where it is; --allocate gives it a pattern of its own"
                                    : std::to_string(plan.problems.size()) +
                                          " tiles cannot change where they are; --allocate gives them patterns of their own");
        return plan;
    }

    // The colour table first, then the patterns in place (each place once), then the allocations,
    // which look for their bytes in the file as those writes leave it.
    for (std::size_t index = 0; index < ColorCount; ++index) {
        // Only the words that change: a table that runs past the end of the file grows it no further.
        if (target.colors[index] == screen.picture->colors[index]) continue;
        const auto word = wordBytes(target.colors[index]);
        plan.writes.push_back({screen.places.colorOffset(static_cast<int>(index)), {word.begin(), word.end()}});
    }
    std::bitset<65536> written;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!changed[static_cast<std::size_t>(tile)] || moved[static_cast<std::size_t>(tile)]) continue;
        const MapEntry word = sharing.word(tile);
        if (written.test(word)) continue;  // a tile of the same word wants the same bytes
        written.set(word);
        const TilePattern& bytes = wanted[static_cast<std::size_t>(tile)];
        plan.writes.push_back({sharing.patternOffset(tile), {bytes.begin(), bytes.end()}});
        plan.patternBytesWritten += PatternBytes;
    }
    if (std::find(moved.begin(), moved.end(), 1) == moved.end()) return plan;
    const std::vector<std::uint8_t> after = applyImport(file, plan);

    // Places where a pattern of its own may lie: not on the map (whose words change next) and, for a
    // new one, not where any tile that stays reads.
    std::bitset<65536> read;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[static_cast<std::size_t>(tile)]) read.set(sharing.word(tile));
    }
    const Area& map = areas[1];
    // The lowest word of the file whose 64 bytes are a pattern that a moved tile wants: the words
    // are looked at in turn, each by its first 8 bytes, which few of them share with those patterns.
    std::unordered_map<std::string_view, MapEntry> existing;
    std::unordered_multimap<std::uint64_t, std::string_view> sought;
    auto leadOf = [](const std::uint8_t* bytes) {
        std::uint64_t lead = 0;
        std::memcpy(&lead, bytes, sizeof lead);
        return lead;
    };
    std::unordered_set<std::string_view> distinct;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[static_cast<std::size_t>(tile)]) continue;
        const std::string_view bytes = patternView(wanted[static_cast<std::size_t>(tile)]);
        if (distinct.insert(bytes).second) sought.emplace(leadOf(wanted[static_cast<std::size_t>(tile)].data()), bytes);
    }
    const std::int64_t room = static_cast<std::int64_t>(after.size()) - PatternBytes - screen.places.patternBase;
    const std::int64_t lastInFile = room < 0 ? -1 : std::min(HighestWord, room / PatternUnit);
    for (std::int64_t word = 0; word <= lastInFile && existing.size() < sought.size(); ++word) {
        const std::int64_t offset = screen.places.patternOffset(word);
        if (offset < map.end && map.first < offset + PatternBytes) continue;
        const std::uint8_t* here = after.data() + offset;
        const auto [first, last] = sought.equal_range(leadOf(here));
        for (auto candidate = first; candidate != last; ++candidate) {
            if (std::memcmp(candidate->second.data(), here, PatternBytes) == 0) {
                existing.try_emplace(candidate->second, static_cast<MapEntry>(word));
            }
        }
    }
    const std::int64_t fileEnd = static_cast<std::int64_t>(after.size());
    std::int64_t next = fileEnd <= screen.places.patternBase
                            ? 0
                            : (fileEnd - screen.places.patternBase + PatternUnit - 1) / PatternUnit;
    auto freeForNew = [&](std::int64_t word) {
        if (word > HighestWord) return true;  // not placed at all: counted below
        for (std::int64_t near = std::max<std::int64_t>(0, word - 1); near <= std::min(HighestWord, word + 1); ++near) {
            if (read.test(static_cast<std::size_t>(near))) return false;
        }
        const std::int64_t offset = screen.places.patternOffset(word);
        return areaTouched(areas, offset, offset + PatternBytes) == nullptr;
    };
    std::unordered_map<std::string_view, MapEntry> added;  // views into wanted, which does not move
    int unplaced = 0;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[static_cast<std::size_t>(tile)]) continue;
        const TilePattern& bytes = wanted[static_cast<std::size_t>(tile)];
        std::optional<MapEntry> word;
        if (const auto found = existing.find(patternView(bytes)); found != existing.end()) {
            word = found->second;
        } else if (const auto again = added.find(patternView(bytes)); again != added.end()) {
            word = again->second;
        } else {
            while (!freeForNew(next)) ++next;
            if (next > HighestWord) {
                ++unplaced;
                continue;
            }
            word = static_cast<MapEntry>(next);
            added.emplace(patternView(bytes), *word);
            plan.writes.push_back({screen.places.patternOffset(next), {bytes.begin(), bytes.end()}});
            plan.patternBytesWritten += PatternBytes;
            next += 2;
        }
        const auto mapWord = wordBytes(*word);
        plan.writes.push_back({screen.places.mapWordOffset(tile), {mapWord.begin(), mapWord.end()}});
        ++plan.patternsAllocated;
    }
    if (unplaced > 0) {
        plan.writes.clear();  // a refused plan is never applied, in part neither
        plan.problems.push_back(unplaced == 1 ? std::string("1 tile did not fit: a pattern of its own would need a map word past 65535")
                                              : std::to_string(unplaced) +
                                                    " tiles did not fit: a pattern of their own would need a map word past 65535");
    }
    return plan;
}

std::vector<std::uint8_t> applyImport(std::span<const std::uint8_t> file, const ImportPlan& plan) {
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    applyImportTo(bytes, plan);
    return bytes;
}

void applyImportTo(std::vector<std::uint8_t>& file, const ImportPlan& plan) {
    for (const ByteWrite& write : plan.writes) {
        const auto end = static_cast<std::size_t>(write.offset) + write.bytes.size();
        if (file.size() < end) file.resize(end, 0);
        std::copy(write.bytes.begin(), write.bytes.end(), file.begin() + write.offset);
    }
}

bool changesBytes(std::span<const std::uint8_t> file, const ImportPlan& plan) {
    for (const ByteWrite& write : plan.writes) {
        const auto offset = static_cast<std::size_t>(write.offset);
        if (offset + write.bytes.size() > file.size()) return true;
        if (!std::equal(write.bytes.begin(), write.bytes.end(), file.begin() + write.offset)) return true;
    }
    return false;
}

std::vector<std::string> readBackProblems(std::span<const std::uint8_t> written, const ImportPlan& plan) {
    std::vector<std::string> problems;
    const std::unique_ptr<ScreenPicture> back = readPicture(written);
    if (!back) {
        problems.push_back("the written file would lose its signature");
        return problems;
    }
    if (back->indices == plan.target->indices && back->colors == plan.target->colors) return problems;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (tilePatternOf(back->indices, tile) != tilePatternOf(plan.target->indices, tile)) {
            problems.push_back(tileName(tile) + " would not read back as the picture has it");
        }
    }
    for (std::size_t index = 0; index < ColorCount; ++index) {
        if (back->colors[index] != plan.target->colors[index]) {
            problems.push_back("colour " + std::to_string(index) + " would not read back as it should");
        }
    }
    return problems;
}

}  // namespace s2draw
