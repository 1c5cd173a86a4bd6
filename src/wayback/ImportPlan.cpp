#include "wayback/ImportPlan.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "format/TileSharing.h"
#include "format/TileWalk.h"

namespace s2draw {

namespace {

constexpr std::size_t Pixels = ScreenPicture::PixelCount;
constexpr int MaxColorLines = 10;
using Kind = ImportProblem::Kind;

ImportProblem problem(Kind kind) {
    ImportProblem made;
    made.kind = kind;
    return made;
}

ImportProblem countProblem(Kind kind, std::int64_t count) {
    ImportProblem made = problem(kind);
    made.count = count;
    return made;
}

ImportProblem tileProblem(Kind kind, int tile, MapEntry word, const ScreenPlaces& places) {
    ImportProblem made = problem(kind);
    made.tile = tile;
    made.words = {word};
    made.bytes = places.patternOf(word);
    return made;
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
void planColors(const InputPicture& picture, const ScreenReading& screen, ImportOptions options, ImportPlan& plan) {
    ScreenPicture& target = *plan.target;
    target.colors = screen.picture->colors;
    const bool direct = picture.kind == PictureKind::Gray ||
                        (picture.kind == PictureKind::Indexed &&
                         (options.palette || paletteIsTable(picture.palette, screen.picture->colors)));
    if (options.palette) {
        if (picture.kind != PictureKind::Indexed) {
            plan.problems.push_back(problem(Kind::PaletteWithoutOne));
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
        tableKey[index] = key(colorComponents(target.colors[index]));
        lowest[tableKey[index]] = static_cast<std::int16_t>(index);
    }
    std::array<int, ColorCount> paletteKey{};  // an indexed picture's colours, each once
    for (std::size_t i = 0; i < picture.palette.size() && i < ColorCount; ++i) paletteKey[i] = key(fiveBitColor(picture.palette[i]));
    const bool indexed = picture.kind == PictureKind::Indexed;
    std::int64_t foreign = 0;
    for (std::size_t pixel = 0; pixel < Pixels; ++pixel) {
        const int wanted = indexed ? paletteKey[picture.values[pixel]] : key(fiveBitColor(picture.colors[pixel]));
        const std::uint8_t own = screen.picture->indices[pixel];
        if (tableKey[own] == wanted) {
            target.indices[pixel] = own;
        } else if (const int found = lowest[wanted]; found >= 0) {
            target.indices[pixel] = static_cast<std::uint8_t>(found);
        } else if (++foreign <= MaxColorLines) {
            ImportProblem lacking = problem(Kind::ColorNotInTable);
            lacking.pixel = pixel;
            lacking.pixelColor = picture.colorAt(pixel);
            plan.problems.push_back(lacking);
        }
    }
    if (foreign > MaxColorLines) plan.problems.push_back(countProblem(Kind::ColorsNotInTable, foreign));
}

std::string_view patternView(const TilePattern& pattern) {
    return {reinterpret_cast<const char*>(pattern.data()), pattern.size()};
}

// What each tile's pattern is to be, and which tiles it changes.
struct TileWants {
    std::vector<TilePattern> patterns = std::vector<TilePattern>(TileCount);  // by tile; does not move
    std::vector<std::uint8_t> changed = std::vector<std::uint8_t>(TileCount, 0);  // bytes, not bits: read at every tile
    bool changes(int tile) const { return changed[tile] != 0; }
    const TilePattern& of(int tile) const { return patterns[tile]; }
};

TileWants changedTiles(const ScreenReading& screen, const ScreenPicture& target, ImportPlan& plan) {
    TileWants wants;
    for (int tile = 0; tile < TileCount; ++tile) {
        wants.patterns[tile] = tilePatternOf(target.indices, tile);
        wants.changed[tile] = wants.of(tile) != tilePatternOf(screen.picture->indices, tile);
        if (wants.changes(tile)) ++plan.tilesChanged;
    }
    return wants;
}

// The part of a pattern that a neighbouring word reads: the word below reads a pattern's top half
// as its own bottom half, the word above its bottom half as its top.
enum PatternPart : std::size_t { WholePattern, TopHalf, BottomHalf, PatternParts };

// The tiles of each word as counts of what they want of the word's pattern (the whole, the top
// half, the bottom half) over the tiles that still read there, so that whether some reader of a
// tile's bytes wants them otherwise is a lookup, whatever the number of readers: a map of one word
// (every tile reading one pattern) costs no more than any other. Counted for a word when first
// asked; the views point into the wanted patterns, which do not move.
class WantedByWord {
public:
    WantedByWord(const TileSharing& sharing, const TileWants& wants) : sharing_(sharing), wants_(wants) {}

    // A tile that reads bytes of tile's and wants them otherwise (and has not moved away), of the
    // same word first, then of the word below, then of the word above; -1 when none. While no tile
    // has moved it is the lowest such tile of that word.
    int disagreeingReader(int tile) {
        const std::int64_t own = sharing_.word(tile);
        for (const std::int64_t near : {own, own - 1, own + 1}) {
            Readers* readers = readersOf(near);
            if (!readers) continue;
            const PatternPart mine = near == own ? WholePattern : near < own ? TopHalf : BottomHalf;
            const PatternPart theirs = near == own ? WholePattern : near < own ? BottomHalf : TopHalf;
            const std::string_view bytes = partOf(tile, mine);
            const auto alike = readers->wanting[theirs].find(bytes);
            if (readers->reading == (alike == readers->wanting[theirs].end() ? 0 : alike->second)) continue;
            if (partOf(readers->first, theirs) != bytes) return readers->first;
            return readers->firstOther[theirs];
        }
        return -1;
    }

    // The tile reads its word no more: it constrains no other tile from now on.
    void moveAway(int tile) {
        Readers& readers = *readersOf(sharing_.word(tile));  // counted with the tile still there
        moved_.insert(tile);
        --readers.reading;
        for (const PatternPart part : {WholePattern, TopHalf, BottomHalf}) --readers.wanting[part][partOf(tile, part)];
    }

private:
    struct Readers {
        int reading = 0;  // tiles of the word that have not moved away
        std::array<std::unordered_map<std::string_view, int>, PatternParts> wanting;  // how many want these bytes
        int first = -1;                                   // the lowest tile of the word
        std::array<int, PatternParts> firstOther{-1, -1, -1};  // the lowest whose part differs from first's
    };

    std::string_view partOf(int tile, PatternPart part) const {
        const std::string_view whole = patternView(wants_.of(tile));
        constexpr std::size_t Half = PatternBytes / 2;
        return part == WholePattern ? whole : whole.substr(part == TopHalf ? 0 : Half, Half);
    }

    Readers* readersOf(std::int64_t word) {
        const auto tiles = sharing_.tilesWithWord(word);
        if (tiles.empty()) return nullptr;
        const auto [at, fresh] = readers_.try_emplace(word);
        Readers& readers = at->second;
        if (!fresh) return &readers;
        readers.first = tiles.front();
        for (const std::uint16_t tile : tiles) {
            const bool stays = !moved_.contains(tile);
            for (const PatternPart part : {WholePattern, TopHalf, BottomHalf}) {
                if (readers.firstOther[part] < 0 && partOf(tile, part) != partOf(tiles.front(), part)) readers.firstOther[part] = tile;
                if (stays) ++readers.wanting[part][partOf(tile, part)];
            }
            if (stays) ++readers.reading;
        }
        return &readers;
    }

    const TileSharing& sharing_;
    const TileWants& wants_;
    std::unordered_map<std::int64_t, Readers> readers_;
    std::unordered_set<int> moved_;
};

// The area that a byte of the tile's pattern that changes lies on, if any.
std::optional<ScreenArea> areaUnderChange(const ScreenReading& screen, const TileSharing& sharing, const TileWants& wants,
                                          int tile) {
    const std::vector<ScreenArea> areas = sharing.overlaps(tile);
    if (areas.empty()) return std::nullopt;  // byte by byte only where the pattern lies on an area, which is rare
    const TilePattern before = tilePatternOf(screen.picture->indices, tile);
    const std::int64_t start = sharing.patternOffset(tile);
    for (std::size_t at = 0; at < PatternBytes; ++at) {
        if (wants.of(tile)[at] == before[at]) continue;
        const std::int64_t offset = start + at;
        for (const ScreenArea area : areas) {
            if (spanOf(area, screen.places).overlaps({offset, offset + 1})) return area;
        }
    }
    return std::nullopt;
}

// A changed tile stays in place unless a tile that reads its bytes wants them otherwise, or its
// changed bytes lie on an area. With allocate such a tile moves away (the tiles that must move),
// and then constrains no other tile: later tiles are judged without it; without, each is a problem.
std::vector<std::uint8_t> tilesThatMustMove(const ScreenReading& screen, const TileSharing& sharing, const TileWants& wants,
                                            ImportOptions options, ImportPlan& plan) {
    std::vector<std::uint8_t> moved(TileCount, 0);
    WantedByWord wanted(sharing, wants);
    int refused = 0;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!wants.changes(tile)) continue;
        const std::optional<ScreenArea> area = areaUnderChange(screen, sharing, wants, tile);
        const int other = area ? -1 : wanted.disagreeingReader(tile);
        if (!area && other < 0) continue;
        if (options.allocate) {
            wanted.moveAway(tile);
            moved[tile] = 1;
            continue;
        }
        ImportProblem conflict = tileProblem(Kind::SharedPatternBytes, tile, sharing.word(tile), screen.places);
        conflict.area = area;
        conflict.otherTile = other;
        plan.problems.push_back(conflict);
        ++refused;
    }
    if (refused > 0) plan.problems.push_back(countProblem(Kind::CannotChangeInPlace, refused));
    return moved;
}

// The colour table's words that change, then the patterns that change in place, each place once.
void writeInPlace(const ScreenReading& screen, const TileWants& wants, const std::vector<std::uint8_t>& moved,
                  ImportPlan& plan) {
    for (int index = 0; index < ColorCount; ++index) {
        // Only the words that change: a table that runs past the end of the file grows it no further.
        const ColorWord word = plan.target->colors[index];
        if (word == screen.picture->colors[index]) continue;
        const auto bytes = wordBytes(word);
        plan.writes.push_back({screen.places.colorOffset(index), {bytes.begin(), bytes.end()}});
    }
    std::bitset<65536> written;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!wants.changes(tile) || moved[tile]) continue;
        const MapEntry word = screen.words[tile];
        if (written.test(word)) continue;  // a tile of the same word wants the same bytes
        written.set(word);
        const TilePattern& bytes = wants.of(tile);
        plan.writes.push_back({screen.places.patternOffset(word), {bytes.begin(), bytes.end()}});
        plan.patternBytesWritten += PatternBytes;
    }
}

std::uint64_t leadOf(const std::uint8_t* bytes) {
    std::uint64_t lead = 0;
    std::memcpy(&lead, bytes, sizeof lead);
    return lead;
}

// For each pattern that a moved tile wants, the lowest word of the file (as the writes so far leave
// it, of the bytes that are known) whose 64 bytes are that pattern. The words are looked at in
// turn, each by its first 8 bytes, which few of them share with those patterns.
std::unordered_map<std::string_view, MapEntry> equalPatterns(const ScreenReading& screen, const WrittenScreen& after,
                                                             const TileWants& wants,
                                                             const std::vector<std::uint8_t>& moved) {
    std::unordered_multimap<std::uint64_t, std::string_view> sought;
    std::unordered_set<std::string_view> distinct;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[tile]) continue;
        if (distinct.insert(patternView(wants.of(tile))).second) sought.emplace(leadOf(wants.of(tile).data()), patternView(wants.of(tile)));
    }
    std::unordered_map<std::string_view, MapEntry> found;
    TilePattern here;
    for (std::int64_t word = 0; word <= HighestWord && found.size() < distinct.size(); ++word) {
        const ByteSpan pattern = screen.places.patternOf(word);
        // Not on the map, whose words change next; and within the file.
        if (pattern.overlaps(mapSpan(screen.places)) || pattern.end > static_cast<std::int64_t>(after.size())) continue;
        if (!after.knownAt(pattern.first, here)) continue;
        const auto [first, last] = sought.equal_range(leadOf(here.data()));
        for (auto candidate = first; candidate != last; ++candidate) {
            if (candidate->second == patternView(here)) found.try_emplace(candidate->second, static_cast<MapEntry>(word));
        }
    }
    return found;
}

// Each moved tile gets an equal pattern of the file, else a new one: in the lowest room that a map
// word reaches and whose bytes no tile that stays reads, that lies on no area, and that holds no
// byte of the file (from its end on, where the writes in place may have left a gap), else further.
// Then the tile's map word.
void allocate(const ScreenReading& screen, const ScreenSource& file, const TileWants& wants,
              const std::vector<std::uint8_t>& moved, ImportPlan& plan) {
    WrittenScreen after(file, screen.size);
    for (const ByteWrite& write : plan.writes) after.write(write);
    const std::unordered_map<std::string_view, MapEntry> existing = equalPatterns(screen, after, wants, moved);

    std::bitset<65536> read;  // the words that tiles read afterwards
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[tile]) read.set(screen.words[tile]);
    }
    for (const auto& [pattern, word] : existing) read.set(word);
    auto freeForNew = [&](std::int64_t word) {
        if (word > HighestWord) return true;  // not placed at all: counted below
        for (std::int64_t near = std::max<std::int64_t>(0, word - 1); near <= std::min(HighestWord, word + 1); ++near) {
            if (read.test(near)) return false;
        }
        const ByteSpan pattern = screen.places.patternOf(word);
        return std::none_of(FixedAreas.begin(), FixedAreas.end(),
                            [&](ScreenArea area) { return pattern.overlaps(spanOf(area, screen.places)); });
    };

    std::int64_t next = screen.places.firstWordFrom(screen.size);
    std::unordered_map<std::string_view, MapEntry> added;  // views into the wanted patterns
    int unplaced = 0;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (!moved[tile]) continue;
        const TilePattern& bytes = wants.of(tile);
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
        plan.problems.push_back(countProblem(Kind::DidNotFit, unplaced));
    }
}

}  // namespace

ImportPlan planImport(const ScreenReading& screen, const InputPicture& picture, ImportOptions options,
                      const ScreenSource& file) {
    ImportPlan plan;
    planColors(picture, screen, options, plan);
    if (!plan.problems.empty()) return plan;
    const TileWants wants = changedTiles(screen, *plan.target, plan);
    const TileSharing sharing(screen);
    const std::vector<std::uint8_t> moved = tilesThatMustMove(screen, sharing, wants, options, plan);
    if (!plan.problems.empty()) return plan;
    writeInPlace(screen, wants, moved, plan);
    if (std::find(moved.begin(), moved.end(), 1) != moved.end()) allocate(screen, file, wants, moved, plan);
    return plan;
}

bool changesBytes(const ScreenSource& file, std::uint64_t size, const ImportPlan& plan) {
    const WrittenScreen before(file, size);
    std::vector<std::uint8_t> held;
    for (const ByteWrite& write : plan.writes) {
        if (static_cast<std::uint64_t>(write.offset) + write.bytes.size() > size) return true;
        held.resize(write.bytes.size());
        // A byte that a reading did not keep is taken to change: only a new pattern's lies there.
        if (!before.knownAt(write.offset, held) || held != write.bytes) return true;
    }
    return false;
}

std::vector<ImportProblem> readBackProblems(const ScreenSource& file, std::uint64_t size, const ImportPlan& plan) {
    WrittenScreen written(file, size);
    for (const ByteWrite& write : plan.writes) written.write(write);
    std::vector<ImportProblem> problems;
    ScreenFile reader(written);
    if (!reader.checkSignature()) {
        problems.push_back(problem(Kind::SignatureLost));
        return problems;
    }
    const ScreenPlaces places = reader.readPlaces();
    const auto back = std::make_unique<ScreenPicture>();
    std::array<MapEntry, TileCount> words{};
    std::size_t walked = 0;
    walkTiles(reader, [&](const Tile& tile) {
        words[walked++] = tile.word;
        placeTile(tile, *back);
    });
    readColorTable(reader, *back);
    if (back->indices == plan.target->indices && back->colors == plan.target->colors) return problems;
    for (int tile = 0; tile < TileCount; ++tile) {
        if (tilePatternOf(back->indices, tile) != tilePatternOf(plan.target->indices, tile)) {
            problems.push_back(tileProblem(Kind::TileDoesNotReadBack, tile, words[tile], places));
        }
    }
    for (int index = 0; index < ColorCount; ++index) {
        if (back->colors[index] != plan.target->colors[index]) {
            ImportProblem color = problem(Kind::ColorDoesNotReadBack);
            color.color = index;
            problems.push_back(color);
        }
    }
    return problems;
}

std::vector<std::uint8_t> applyImport(std::span<const std::uint8_t> file, const ImportPlan& plan) {
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    applyImportTo(bytes, plan);
    return bytes;
}

void applyImportTo(std::vector<std::uint8_t>& file, const ImportPlan& plan) {
    for (const ByteWrite& write : plan.writes) {
        const std::size_t end = write.offset + write.bytes.size();
        if (file.size() < end) file.resize(end, 0);
        std::copy(write.bytes.begin(), write.bytes.end(), file.begin() + write.offset);
    }
}

}  // namespace s2draw
