// `s2draw info`: every member of its JSON Lines for the generated inputs and for a table of maps
// that share patterns in each way, against the facts worked out here from the file's bytes by the
// format's arithmetic; files that are no screen files or cannot be read; names that are not UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include "commands/InfoCommand.h"
#include "generator/ScreenFileBuilder.h"
#include "support/AddressSpace.h"
#include "support/CommandRun.h"
#include "support/GeneratedInputs.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

using nlohmann::json;

// The least pattern area of these tile contents: each distinct tile an edge from its top half to its
// bottom half (32 bytes each); per connected part of that graph, the trails that cover its edges
// are max(1, the sum of max(0, out - in)), and a trail of k tiles takes k + 1 halves.
std::uint64_t leastPatternBytes(const std::set<std::string>& tiles) {
    std::map<std::string, int> halves;
    for (const std::string& tile : tiles) {
        halves.emplace(tile.substr(0, 32), static_cast<int>(halves.size()));
        halves.emplace(tile.substr(32), static_cast<int>(halves.size()));
    }
    std::vector<int> part(halves.size());
    std::iota(part.begin(), part.end(), 0);
    auto root = [&](int node) {
        while (part[node] != node) node = part[node] = part[part[node]];
        return node;
    };
    std::vector<int> out(halves.size()), in(halves.size());
    for (const std::string& tile : tiles) {
        const int top = halves[tile.substr(0, 32)];
        const int bottom = halves[tile.substr(32)];
        ++out[top];
        ++in[bottom];
        part[root(top)] = root(bottom);
    }
    std::map<int, int> trails;
    for (std::size_t node = 0; node < halves.size(); ++node) {
        trails[root(static_cast<int>(node))] += std::max(0, out[node] - in[node]);
    }
    std::uint64_t units = tiles.size();
    for (const auto& [partRoot, count] : trails) units += std::max(1, count);
    return 32 * units;
}

// What info must say of bytes, straight from the format: bytes past the end are 0.
json expectedFacts(const std::string& name, const std::string& bytes) {
    auto at = [&](std::uint64_t offset) -> std::uint64_t {
        return offset < bytes.size() ? static_cast<unsigned char>(bytes[offset]) : 0u;
    };
    json facts = {{"file", name}, {"screen_file", bytes.compare(0, 15, "SEGA SATURN SCR") == 0}, {"size", bytes.size()}};
    if (!facts["screen_file"]) return facts;
    const std::uint64_t mapField = at(33) | at(34) << 8;
    const std::uint64_t patternField = at(49) | at(50) << 8;
    const std::uint64_t colorField = at(65) << 16 | at(66) << 8 | at(67);
    const std::uint64_t patternBase = patternField + 52;
    // The place is held as a single-precision number: 24 significant bits.
    const auto colorBase = static_cast<std::uint64_t>(static_cast<float>(colorField + 17));
    std::set<std::uint64_t> words;
    std::set<std::uint64_t> indices;
    std::multiset<std::uint64_t> map;
    std::set<std::string> tiles;
    int tilesPastEnd = 0;
    for (std::uint64_t k = 0; k < 4096; ++k) {
        const std::uint64_t word = at(mapField + 36 + 2 * k) << 8 | at(mapField + 37 + 2 * k);
        words.insert(word);
        map.insert(word);
        const std::uint64_t start = patternBase + 32 * word;
        if (start + 64 > bytes.size()) ++tilesPastEnd;
        std::string tile;
        for (std::uint64_t i = 0; i < 64; ++i) {
            indices.insert(at(start + i));
            tile += static_cast<char>(at(start + i));
        }
        tiles.insert(tile);
    }
    // A tile shares when another holds its word or a neighbouring one (their 64 bytes overlap).
    int sharedTiles = 0;
    for (const std::uint64_t word : map) {
        if (map.count(word) > 1 || (word > 0 && map.count(word - 1) > 0) || map.count(word + 1) > 0) ++sharedTiles;
    }
    int colorsPastEnd = 0;
    for (std::uint64_t c = 0; c < 256; ++c) {
        if (colorBase - 1 + 2 * c + 1 >= bytes.size()) ++colorsPastEnd;  // its low byte's offset
    }
    facts["pattern_base"] = patternBase;
    facts["map_start"] = mapField + 37;
    facts["color_base"] = colorBase;
    facts["map_words"] = {{"min", *words.begin()}, {"max", *words.rbegin()}, {"distinct", words.size()}};
    facts["tiles_past_end"] = tilesPastEnd;
    facts["colors_past_end"] = colorsPastEnd;
    facts["colors_used"] = indices.size();
    facts["distinct_tiles"] = tiles.size();
    facts["shared_tiles"] = sharedTiles;
    facts["pattern_span"] = {patternBase + 32 * *words.begin(), patternBase + 32 * *words.rbegin() + 64};
    facts["pattern_bytes_least"] = leastPatternBytes(tiles);
    // 0-based [start, end): the map's first word at the map field + 36, colour 0 one before its
    // 1-based place.
    facts["areas"] = {{"header", {0, 68}},
                      {"map", {mapField + 36, mapField + 36 + 8192}},
                      {"colors", {colorBase - 1, colorBase - 1 + 512}},
                      {"patterns", facts["pattern_span"]}};
    return facts;
}

std::vector<json> jsonLines(const std::string& out) {
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

TEST(InfoCommand, JsonGivesEveryMemberAsTheFormatDefinesIt) {
    TempDir dir;
    std::string arguments = "info --json";
    std::vector<json> expected;
    for (const GeneratedInput& input : generatedInputs()) {
        const std::string name = std::string(input.name) + ".s2d";
        writeFile(dir / name, input.bytes);
        arguments += " " + name;
        expected.push_back(expectedFacts(name, input.bytes));
    }
    const CommandRun run = runCommand(dir, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << lines[i].dump() << "\n" << expected[i].dump();
    }
    EXPECT_EQ(run.out.find("\"file\""), 1u) << "the members come in the documented order";
}

TEST(InfoCommand, TheTileFactsOfMapsThatSharePatternsInEachWay) {
    // Tile k reads word step * k + offset unless a case says otherwise; each pattern's halves are
    // taken from a small stock, so that tiles repeat and halves join into trails.
    struct Case {
        const char* name;
        int step, offset;
        std::vector<std::pair<int, MapEntry>> words;  // tile, word
    } cases[] = {
        {"no-sharing", 2, 0, {}},
        {"odd-words-two-apart", 2, 1, {}},
        {"same-word-twice", 2, 0, {{3, 2}, {4000, 2}}},
        {"odd-beside-even", 2, 0, {{5, 11}}},       // 11 overlaps tile 6's 12
        {"even-beside-odd", 2, 1, {{7, 16}}},       // 16 overlaps tile 7's old 15 (now gone) and tile 8's 17
        {"words-past-the-end", 2, 0, {{9, 60000}, {10, 60001}, {11, 65535}}},
    };
    TempDir dir;
    std::string arguments = "info --json";
    std::vector<json> expected;
    for (const Case& c : cases) {
        ScreenFileBuilder builder;
        for (int k = 0; k < 4096; ++k) {
            MapEntry word = static_cast<MapEntry>(c.step * k + c.offset);
            for (const auto& [tile, changed] : c.words) {
                if (tile == k) word = changed;
            }
            builder.setMapEntry(k % 64, k / 64, word);
            if (word > 40000) continue;  // past the end of the file
            TilePattern pattern;
            std::fill_n(pattern.begin(), 32, static_cast<std::uint8_t>(k % 5));
            std::fill_n(pattern.begin() + 32, 32, static_cast<std::uint8_t>(10 + (3 * k) % 7));
            builder.setPattern(word, pattern);
        }
        const std::string name = std::string(c.name) + ".s2d";
        const std::string bytes(builder.bytes().begin(), builder.bytes().end());
        writeFile(dir / name, bytes);
        arguments += " " + name;
        expected.push_back(expectedFacts(name, bytes));
    }
    const CommandRun run = runCommand(dir, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << lines[i].dump() << "\n" << expected[i].dump();
    }
    // The cases do what their names say.
    const int shared[] = {0, 0, 3, 2, 2, 2};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["shared_tiles"], shared[i]) << cases[i].name;
}

// Patterns counted from offset 52, so that low words lie on the header, the map ([100, 8292)) and
// the colour table ([8308, 8820)); the other tiles two words apart but for two pairs that share.
TEST(InfoCommand, TilesGivesEachTilesFactsInMapOrder) {
    ScreenFileBuilder builder(ScreenLayout{.mapField = 64, .patternField = 0, .colorField = 8292});
    std::vector<MapEntry> words(4096);
    for (int k = 0; k < 4096; ++k) words[k] = static_cast<MapEntry>(1000 + 2 * k);
    words[0] = 0;     // [52, 116): the header's end and the map's start
    words[1] = 10;    // [372, 436): the map
    words[2] = 258;   // [8308, 8372): the colour table
    words[3] = 257;   // [8276, 8340): the map's end and the colour table; shares with tile 2
    words[5] = words[4];                      // the same pattern
    words[70] = static_cast<MapEntry>(words[71] - 1);  // the odd word below tile 71's, whose own is gone
    for (int k = 0; k < 4096; ++k) builder.setMapEntry(k % 64, k / 64, words[k]);
    TempDir dir;
    writeFile(dir / "low.s2d", std::string(builder.bytes().begin(), builder.bytes().end()));

    const CommandRun run = runCommand(dir, "info --tiles low.s2d");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4096u);
    auto overlapsOf = [](std::int64_t start) {
        const std::int64_t end = start + 64;
        json areas = json::array();
        if (start < 68) areas.push_back("header");
        if (start < 8292 && end > 100) areas.push_back("map");
        if (start < 8820 && end > 8308) areas.push_back("colors");
        return areas;
    };
    for (int k = 0; k < 4096; ++k) {
        int others = 0;
        for (int j = 0; j < 4096; ++j) others += j != k && std::abs(int{words[j]} - int{words[k]}) <= 1;
        const std::int64_t start = 52 + 32 * std::int64_t{words[k]};
        const json expected = {{"tile", {k % 64, k / 64}}, {"word", words[k]}, {"pattern", {start, start + 64}},
                               {"shares_with", others}, {"overlaps", overlapsOf(start)}};
        EXPECT_EQ(lines[k], expected) << "tile " << k;
    }
    EXPECT_EQ(lines[0]["overlaps"], json({"header", "map"}));
    EXPECT_EQ(lines[3]["overlaps"], json({"map", "colors"}));
    for (const int k : {2, 3, 4, 5, 70, 71}) EXPECT_EQ(lines[k]["shares_with"], 1) << "tile " << k;
    EXPECT_EQ(run.out.find("{\"tile\":[0,0],\"word\":0,\"pattern\":[52,116],"), 0u) << "the members in their order";

    // What the studio serves is the command's output.
    EXPECT_EQ(tellScreenFile((dir / "low.s2d").string(), InfoKind::Tiles).out, run.out);
    const CommandRun facts = runCommand(dir, "info --json low.s2d");
    json told = json::parse(tellScreenFile((dir / "low.s2d").string(), InfoKind::Json).out);
    told["file"] = "low.s2d";
    EXPECT_EQ(told, json::parse(facts.out));
}

TEST(InfoCommand, TilesRefusesWhatItCannotTell) {
    TempDir dir;
    writeFile(dir / "short", "SEGA SATURN");
    writeFile(dir / "good.s2d", generatedInputs().front().bytes);
    const struct {
        const char* arguments;
        int exitCode;
        const char* errors;
    } cases[] = {
        {"info --tiles short", 1, "s2draw: short: not a screen file (it does not start with \"SEGA SATURN SCR\")\n"},
        {"info --tiles gone", 1, "s2draw: gone: No such file or directory\n"},
        {"info --tiles good.s2d good.s2d", 2,
         "s2draw info: --tiles tells of one FILE only\nTry 's2draw info --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        const CommandRun run = runCommand(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.errors, c.errors) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

TEST(InfoCommand, FilesThatAreNoScreenFilesOrCannotBeRead) {
    TempDir dir;
    writeFile(dir / "good.s2d", generatedInputs().front().bytes);
    writeFile(dir / "short", "SEGA SATURN");
    writeFile(dir / "name\xff\xfe\xe2\x82.s2d", "");
    const CommandRun run = runCommand(dir, "info --json good.s2d short gone $(printf 'name\\377\\376\\342\\202.s2d') .");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: gone: No such file or directory\ns2draw: .: Is a directory\n");
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["screen_file"], true);
    EXPECT_EQ(lines[1], (json{{"file", "short"}, {"screen_file", false}, {"size", 11}}));
    EXPECT_EQ(lines[2], (json{{"file", "gone"}, {"error", "No such file or directory"}}));
    // Two bytes that start no character and a character cut short: three U+FFFD.
    EXPECT_EQ(lines[3], (json{{"file", "name\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.s2d"}, {"screen_file", false}, {"size", 0}}));
    EXPECT_EQ(lines[4], (json{{"file", "."}, {"error", "Is a directory"}}));
}

TEST(InfoCommand, AFileThatCannotGetItsMemoryIsReportedAndTheOthersAreTold) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "AddressSanitizer's address space cannot be limited";
    TempDir dir;
    writeFile(dir / "small.s2d", generatedInputs().front().bytes);
    writeFile(dir / "spread.s2d", randomScreenFile(5, 1 << 21).bytes());  // patterns over 2 MB
    const std::uint64_t least = leastAddressSpace([&](std::uint64_t limit) {
        return runWithAddressSpace(dir, {"info", "--json", "small.s2d"}, limit).exitCode == 0;
    });
    ASSERT_GT(least, 0u);
    const CommandRun run =
        runWithAddressSpace(dir, {"info", "--json", "small.s2d", "spread.s2d", "small.s2d"}, least + (512 << 10));
    EXPECT_EQ(run.signal, 0) << run.errors;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: spread.s2d: not enough memory to read it\n");
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0]["screen_file"], true);
    EXPECT_EQ(lines[1], (json{{"file", "spread.s2d"}, {"error", "not enough memory to read it"}}));
    EXPECT_EQ(lines[2], lines[0]) << "the memory came back";
}

// As the Unicode Standard recommends (and Python's and the browsers' decoders do): one U+FFFD for
// each maximal piece that cannot be part of a character, so never one for a whole stretch.
TEST(InfoCommand, ANameThatIsNotUtf8GetsOneReplacementPerBrokenPiece) {
    TempDir dir;
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string bytes;  // between "a" and "b"
        int replacements;
    } cases[] = {
        {"two bytes that start no character", "\xFF\xFE", 2},
        {"a character cut short", "\xE2\x82", 1},
        {"a character cut short, then a byte that starts none", "\xE2\x82\xFF", 2},
        {"two characters cut short", "\xE2\x82\xE2\x82", 2},
        {"an overlong form", "\xC0\x80", 2},
        {"a UTF-16 surrogate", "\xED\xA0\x80", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "a" + c.bytes + "b";
        writeFile(dir / name, "");
        const CommandRun run = runCommand(dir, "info --json " + shellQuoted(name));
        const std::vector<json> lines = jsonLines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        std::string expected = "a";
        for (int k = 0; k < c.replacements; ++k) expected += fffd;
        EXPECT_EQ(lines[0]["file"], expected + "b");
        std::filesystem::remove(dir / name);
    }
}

TEST(InfoCommand, TextNamesThePlacesAsTheDialogueDoes) {
    TempDir dir;
    const GeneratedInput input = generatedInputs().front();
    writeFile(dir / "a.s2d", input.bytes);
    writeFile(dir / "b.txt", "hello");
    const json facts = expectedFacts("a.s2d", input.bytes);
    const CommandRun run = runCommand(dir, "info a.s2d b.txt");
    EXPECT_EQ(run.exitCode, 1);
    auto line = [](const std::string& label, const std::string& value) {
        return "  " + label + std::string(18 - label.size(), ' ') + value + "\n";
    };
    const std::string expected =
        "a.s2d\n" + line("signature", "SEGA SATURN SCR") + line("size", std::to_string(input.bytes.size()) + " bytes") +
        line("Tile Map at", facts["pattern_base"].dump()) + line("Cell Data at", facts["map_start"].dump()) +
        line("Color Data at", facts["color_base"].dump()) +
        line("map words", facts["map_words"]["min"].dump() + " ... " + facts["map_words"]["max"].dump() + ", " +
                              facts["map_words"]["distinct"].dump() + " distinct") +
        line("tiles past end", facts["tiles_past_end"].dump() + " of 4096") +
        line("colours past end", facts["colors_past_end"].dump() + " of 256") +
        line("colours used", facts["colors_used"].dump() + " of 256") +
        line("distinct tiles", facts["distinct_tiles"].dump() + " of 4096") +
        line("shared tiles", facts["shared_tiles"].dump() + " of 4096") +
        line("pattern span", "[" + facts["pattern_span"][0].dump() + ", " + facts["pattern_span"][1].dump() + "), " +
                                 std::to_string(facts["pattern_span"][1].get<int>() - facts["pattern_span"][0].get<int>()) +
                                 " bytes") +
        line("least patterns", facts["pattern_bytes_least"].dump() + " bytes") + "\nb.txt\n" +
        line("signature", "not a screen file (it does not start with \"SEGA SATURN SCR\")") + line("size", "5 bytes");
    EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace s2draw::test
