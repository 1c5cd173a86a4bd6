#include "image/ImportPlan.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "image/MemorySource.h"
#include "image/PatternPacking.h"
#include "image/TileSharing.h"
#include "image/TileWalk.h"

namespace s2draw {

namespace {

constexpr std::size_t Pixels = ScreenPicture::PixelCount;
constexpr int MaxColorLines = 10;
constexpr std::int64_t MaxWord = 0xFFFF;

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
    ScreenFile::Places places;  // mapCursor as it starts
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

    std::int64_t mapOffset() const { return std::int64_t{places.mapCursor} - 1; }
    std::int64_t colorOffset() const { return std::int64_t{places.colorBase} - 1; }
    std::int64_t patternOffset(std::int64_t word) const {
        return std::int64_t{places.patternBase} + std::int64_t{PatternUnit} * word;
    }
};

// The areas that a pattern write must never change.
struct Area {
    std::int64_t first, end;
    const char* name;
};

std::array<Area, 3> protectedAreas(const CurrentScreen& screen) {
    return {{{0, HeaderSize, "the header"},
             {screen.mapOffset(), screen.mapOffset() + 2 * TileCount, "the map"},
             {screen.colorOffset(), screen.colorOffset() + 2 * ColorCount, "the colour table"}}};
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
    // The lowest index of each 15-bit colour, for the pixels whose own index lost its colour.
    constexpr auto key = [](Rgb five) { return (five.red << 10) | (five.green << 5) | five.blue; };
    std::vector<int> lowest(1 << 15, -1);
    for (int index = ColorCount - 1; index >= 0; --index) {
        lowest[static_cast<std::size_t>(key(colorComponents(target.colors[static_cast<std::size_t>(index)])))] = index;
    }
    std::size_t foreign = 0;
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
        const Rgb color = picture.colorAt(pixel);
        const Rgb five = fiveBitColor(color);
        const std::uint8_t own = screen.picture->indices[pixel];
        if (colorComponents(target.colors[own]) == five) {
            target.indices[pixel] = own;
            continue;
        }
        const int found = lowest[static_cast<std::size_t>(key(five))];
        if (found >= 0) {
            target.indices[pixel] = static_cast<std::uint8_t>(found);
            continue;
        }
        if (++foreign <= MaxColorLines) {
            plan.problems.push_back("pixel " + pixelName(pixel) + ": colour " + hexColor(color) +
                                    " is not in the colour table");
        }
    }
    if (foreign > MaxColorLines) {
        plan.problems.push_back(std::to_string(foreign) + " pixels in all have colours that are not in the colour table");
    }
}

// Whether two tiles' targets agree on the bytes that both read: the whole pattern for the same
// word, the half that overlaps for neighbouring words.
bool agree(const TilePattern& a, std::int64_t wordA, const TilePattern& b, std::int64_t wordB) {
    const std::int64_t step = wordB - wordA;
    if (step == 0) return a == b;
    const std::size_t half = PatternBytes / 2;
    if (step == 1) return std::equal(a.begin() + half, a.end(), b.begin());
    return std::equal(a.begin(), a.begin() + half, b.begin() + half);
}

void putWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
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
    // Whether the tiles of a word all want the same pattern, the same top half, the same bottom
    // half: then one comparison stands for all of them, and a map of one word (every tile reading
    // one pattern) costs no more than any other.
    struct Alike {
        bool whole = true, top = true, bottom = true;
    };
    std::unordered_map<std::int64_t, Alike> alike;
    auto alikeOf = [&](std::int64_t word, std::span<const std::uint16_t> tiles) -> const Alike& {
        const auto [at, fresh] = alike.try_emplace(word);
        if (fresh) {
            const TilePattern& first = wanted[tiles.front()];
            for (const std::uint16_t other : tiles.subspan(1)) {
                const TilePattern& mine = wanted[other];
                const auto half = static_cast<std::ptrdiff_t>(PatternBytes / 2);
                at->second.whole = at->second.whole && mine == first;
                at->second.top = at->second.top && std::equal(mine.begin(), mine.begin() + half, first.begin());
                at->second.bottom = at->second.bottom && std::equal(mine.begin() + half, mine.end(), first.begin() + half);
            }
        }
        return at->second;
    };
    // The first tile that reads bytes of tile's and wants them otherwise (and has not moved away):
    // of the same word first, then of the word below, then of the word above. -1 when none.
    auto disagreeingReader = [&](int tile) {
        const TilePattern& mine = wanted[static_cast<std::size_t>(tile)];
        const std::int64_t own = sharing.word(tile);
        for (const std::int64_t near : {own, own - 1, own + 1}) {
            const auto tiles = sharing.tilesWithWord(near);
            if (tiles.empty()) continue;
            const Alike& facts = alikeOf(near, tiles);
            const bool same = near == own ? facts.whole : near < own ? facts.bottom : facts.top;
            if (same && (tiles.front() == tile || agree(mine, own, wanted[tiles.front()], near))) continue;
            for (const std::uint16_t other : tiles) {
                if (other == tile || moved[other]) continue;
                if (!agree(mine, own, wanted[other], near)) return static_cast<int>(other);
            }
        }
        return -1;
    };
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!changed[static_cast<std::size_t>(tile)]) continue;
        const TilePattern& mine = wanted[static_cast<std::size_t>(tile)];
        const TilePattern before = tilePatternOf(screen.picture->indices, tile);
        const std::int64_t start = sharing.patternOffset(tile);
        std::string with;
        for (std::size_t at = 0; at < mine.size() && with.empty(); ++at) {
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
            moved[static_cast<std::size_t>(tile)] = 1;
        } else {
            conflicts.push_back(tileName(tile) + " shares pattern bytes with " + with);
        }
    }
    if (!conflicts.empty()) {
        plan.problems = std::move(conflicts);
        plan.problems.push_back(std::to_string(plan.problems.size()) +
                                " tiles cannot change where they are; --allocate gives them patterns of their own");
        return plan;
    }

    // The colour table first, then the patterns in place (each place once), then the allocations,
    // which look for their bytes in the file as those writes leave it.
    for (std::size_t index = 0; index < ColorCount; ++index) {
        // Only the words that change: a table that runs past the end of the file grows it no further.
        if (target.colors[index] == screen.picture->colors[index]) continue;
        std::vector<std::uint8_t> colorWord;
        putWord(colorWord, target.colors[index]);
        plan.writes.push_back({screen.colorOffset() + 2 * static_cast<std::int64_t>(index), std::move(colorWord)});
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
    std::unordered_map<std::string_view, MapEntry> existing;
    const std::int64_t room = static_cast<std::int64_t>(after.size()) - PatternBytes - screen.places.patternBase;
    const std::int64_t lastInFile = room < 0 ? -1 : std::min(MaxWord, room / PatternUnit);
    for (std::int64_t word = lastInFile; word >= 0; --word) {
        const std::int64_t offset = screen.patternOffset(word);
        if (offset < map.end && map.first < offset + PatternBytes) continue;
        existing[std::string_view(reinterpret_cast<const char*>(after.data()) + offset, PatternBytes)] =
            static_cast<MapEntry>(word);  // the lowest word wins, as it is visited last
    }
    const std::int64_t fileEnd = static_cast<std::int64_t>(after.size());
    std::int64_t next = fileEnd <= screen.places.patternBase
                            ? 0
                            : (fileEnd - screen.places.patternBase + PatternUnit - 1) / PatternUnit;
    auto freeForNew = [&](std::int64_t word) {
        if (word > MaxWord) return true;  // not placed at all: counted below
        for (std::int64_t near = std::max<std::int64_t>(0, word - 1); near <= std::min(MaxWord, word + 1); ++near) {
            if (read.test(static_cast<std::size_t>(near))) return false;
        }
        const std::int64_t offset = screen.patternOffset(word);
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
            if (next > MaxWord) {
                ++unplaced;
                continue;
            }
            word = static_cast<MapEntry>(next);
            added.emplace(patternView(bytes), *word);
            plan.writes.push_back({screen.patternOffset(next), {bytes.begin(), bytes.end()}});
            plan.patternBytesWritten += PatternBytes;
            next += 2;
        }
        std::vector<std::uint8_t> mapWord;
        putWord(mapWord, *word);
        plan.writes.push_back({screen.mapOffset() + 2 * tile, std::move(mapWord)});
        ++plan.patternsAllocated;
    }
    if (unplaced > 0) {
        plan.writes.clear();  // a refused plan is never applied, in part neither
        plan.problems.push_back(std::to_string(unplaced) +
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
    MemorySource source(written);
    ScreenFile screen(source);
    std::vector<std::string> problems;
    if (!screen.checkSignature()) {
        problems.push_back("the written file would lose its signature");
        return problems;
    }
    screen.readPlaces();
    auto back = std::make_unique<ScreenPicture>();
    readPicture(screen, *back);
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
