/*
 * Tells of the named files in turn, as text, as JSON Lines or, for a single file, tile by tile.
 * runInfoCommand settles the kind once and hands one ScreenReading on from file to file;
 * tellScreenFile reads the file into it and has asText, asJson or tileLines build the whole text
 * in memory before a byte of it is written. A file that cannot be told gets a problem instead of
 * ending the run, so the files after it are still told and the exit status becomes 1.
 */
#include "commands/InfoCommand.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/SharedOptions.h"
#include "commands/ScreenFileRead.h"
#include "commands/StandardOutput.h"
#include "base/StopRequest.h"
#include "wayback/ScreenFacts.h"
#include "format/ScreenPlaces.h"
#include "format/TileSharing.h"
#include "platform/Signals.h"

namespace s2draw {

namespace {

constexpr const char* CommandName = "s2draw info";

// An area's name in JSON: a member of info --json's areas, an entry of a tile's overlaps.
std::string_view jsonAreaName(ScreenArea area) {
    switch (area) {
        case ScreenArea::Header: return "header";
        case ScreenArea::Map: return "map";
        case ScreenArea::Colors: return "colors";
        case ScreenArea::Patterns: break;
    }
    return "patterns";
}

nlohmann::ordered_json asJson(const std::string& name, const ScreenFacts& facts) {
    // ordered_json keeps members in the order of insertion, so the lines are laid out alike from
    // file to file. A reader must look at screen_file before it asks for the later members, which
    // are absent when it is false.
    nlohmann::ordered_json object = {{"file", name}, {"screen_file", facts.screenFile}, {"size", facts.size}};
    if (!facts.screenFile) return object;
    object["pattern_base"] = facts.places.patternBase;
    object["map_start"] = facts.places.mapStart;
    object["color_base"] = facts.places.colorBase;
    object["map_words"] = {{"min", facts.lowestWord}, {"max", facts.highestWord}, {"distinct", facts.distinctWords}};
    object["tiles_past_end"] = facts.tilesPastEnd;
    object["colors_past_end"] = facts.colorsPastEnd;
    object["colors_used"] = facts.colorsUsed;
    object["distinct_tiles"] = facts.distinctTiles;
    object["shared_tiles"] = facts.sharedTiles;
    object["pattern_span"] = {facts.patternSpanFirst, facts.patternSpanEnd};
    object["pattern_bytes_least"] = facts.patternBytesLeast;
    // Every area in 0-based offsets, [start, end), whatever the dialogue's counting of its place.
    auto span = [](ByteSpan area) { return nlohmann::ordered_json::array({area.first, area.end}); };
    // nlohmann's list form becomes an object when each entry is a pair that starts with a string,
    // which gives members such as "header":[start,end].
    object["areas"] = {{jsonAreaName(ScreenArea::Header), span(headerSpan())},
                       {jsonAreaName(ScreenArea::Map), span(mapSpan(facts.places))},
                       {jsonAreaName(ScreenArea::Colors), span(colorSpan(facts.places))},
                       {jsonAreaName(ScreenArea::Patterns), span({facts.patternSpanFirst, facts.patternSpanEnd})}};
    return object;
}

// One line of JSON Lines. A name's bytes that are not UTF-8 become U+FFFD.
std::string jsonLine(const nlohmann::ordered_json& object) {
    // Indent -1 keeps the object on one line, as JSON Lines requires. The library's default
    // handler would throw on a name that is not UTF-8.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// The facts of each tile, one JSON object a line in map order: its place, its word, its pattern's
// bytes [start, end), how many other tiles read any of them, and the areas that they lie on. Numbers
// and fixed names only, so written straight: a JSON object for each of 4,096 lines would cost more
// than the reading.
std::string tileLines(const ScreenReading& reading) {
    const TileSharing sharing(reading);
    std::string lines;
    // An estimate of 96 bytes a line, 393,216 in all, spares regrowing the string; longer lines
    // still fit, since appending grows it.
    lines.reserve(std::size_t{TileCount} * 96);
    auto number = [&lines](std::int64_t value) {
        // The longest 64-bit value, -9223372036854775808, has 20 characters, so 24 hold any.
        // to_chars writes no terminating null, so the end that it returns gives the length.
        char digits[24];
        lines.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    for (int tile = 0; tile < TileCount; ++tile) {
        const ByteSpan pattern = reading.places.patternOf(sharing.word(tile));
        lines += "{\"tile\":[";
        // Column first, then row: with 64 tiles to a row, tile 65 gives [1,1] and tile 130 gives
        // [2,2].
        number(tile % MapTiles);
        lines += ',';
        number(tile / MapTiles);
        lines += "],\"word\":";
        number(sharing.word(tile));
        lines += ",\"pattern\":[";
        number(pattern.first);
        lines += ',';
        number(pattern.end);
        lines += "],\"shares_with\":";
        number(sharing.sharedWith(tile));
        lines += ",\"overlaps\":[";
        bool first = true;
        for (const ScreenArea area : sharing.overlaps(tile)) {
            if (!first) lines += ',';
            lines += '"';
            lines += jsonAreaName(area);
            lines += '"';
            first = false;
        }
        lines += "]}\n";
    }
    return lines;
}

std::string asText(const std::string& name, const ScreenFacts& facts) {
    std::string text = quotedName(name) + "\n";
    auto line = [&text](const char* label, const std::string& value) {
        // Two spaces and a label padded to 18 make 20 characters before the value, so the values
        // line up while labels stay within 18. A label past 29 characters would be cut by
        // snprintf.
        char start[32];
        std::snprintf(start, sizeof start, "  %-18s", label);
        text += start + value + "\n";
    };
    auto n = [](auto value) { return std::to_string(value); };
    line("signature", facts.screenFile ? "SEGA SATURN SCR" : std::string(NotScreenFile));
    line("size", n(facts.size) + " bytes");
    if (!facts.screenFile) return text;
    // The labels are the dialogue's and do not follow the field names: patternBase goes under Tile
    // Map, mapStart under Cell Data.
    line("Tile Map at", n(facts.places.patternBase));
    line("Cell Data at", n(facts.places.mapStart));
    line("Color Data at", n(facts.places.colorBase));
    line("map words", n(facts.lowestWord) + " ... " + n(facts.highestWord) + ", " + n(facts.distinctWords) + " distinct");
    line("tiles past end", n(facts.tilesPastEnd) + " of " + n(TileCount));
    line("colours past end", n(facts.colorsPastEnd) + " of " + n(ColorCount));
    line("colours used", n(facts.colorsUsed) + " of " + n(ColorCount));
    line("distinct tiles", n(facts.distinctTiles) + " of " + n(TileCount));
    line("shared tiles", n(facts.sharedTiles) + " of " + n(TileCount));
    line("pattern span", "[" + n(facts.patternSpanFirst) + ", " + n(facts.patternSpanEnd) + "), " +
                             n(facts.patternSpanEnd - facts.patternSpanFirst) + " bytes");
    line("least patterns", n(facts.patternBytesLeast) + " bytes");
    return text;
}

}  // namespace


// A file that reads well but has no signature is a problem for Tiles, which has no lines to give
// for it; Text and Json still tell its name and size, with problem empty and screenFile false.
// Both cases lead to exit status 1.
InfoText tellScreenFile(const std::string& name, InfoKind kind, ScreenReading& reading) {
    InfoText told;
    try {
        const ScreenFileRead read = readScreenFile(name, reading);
        if (read.error != 0) {
            told.problem = systemReason(read.error);
        } else if (kind == InfoKind::Tiles) {
            if (read.screenFile) {
                told.out = tileLines(reading);
                told.screenFile = true;
            } else {
                told.problem = std::string(NotScreenFile);
            }
        } else {
            const ScreenFacts facts = read.screenFile ? screenFacts(reading) : otherFileFacts(read.size);
            told.out = kind == InfoKind::Json ? jsonLine(asJson(name, facts)) : asText(name, facts);
            told.screenFile = facts.screenFile;
        }
    } catch (const std::bad_alloc&) {
        reading.areas = ScreenAreas();  // its buffers go back for the files after it
        told.out.clear();
        told.problem = notEnoughMemory("read it");
    }
    // Common end of the three failures: a read error, a missing signature under Tiles, and memory
    // running out. Json alone still gets a line, an object with file and error, so that standard
    // output holds a line for this file too; the other kinds leave out empty.
    if (!told.problem.empty()) {
        told.screenFile = false;
        if (kind == InfoKind::Json) told.out = jsonLine(nlohmann::ordered_json{{"file", name}, {"error", told.problem}});
    }
    return told;
}

InfoText tellScreenFile(const std::string& name, InfoKind kind) {
    ScreenReading reading;
    return tellScreenFile(name, kind, reading);
}

int runInfoCommand(int argc, char** argv) {
    std::vector<std::string> files;
    bool json = false;
    bool tiles = false;
    CLI::App app{"Tells what screen files hold, without converting them.", CommandName};
    app.add_option("FILE", files, "Files to look at")->required()->type_name("");
    app.add_flag("--json", json, "One JSON object per file, one per line (JSON Lines)");
    app.add_flag("--tiles", tiles,
                 "The facts of each of FILE's 4,096 tiles (one FILE only), one JSON object per line in map order");
    app.footer("Exit status: 0 every file is a screen file, 1 some file is not or cannot be\n"
               "read, 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    // Tile lines carry no file name, so the lines of two files could not be told apart.
    if (tiles && files.size() != 1) return usageError(CommandName, "--tiles tells of one FILE only");
    if (auto twice = standardInputTakenTwice(files)) return usageError(CommandName, *twice);
    // The tiles flag wins when both are given, its lines being JSON already.
    const InfoKind kind = tiles ? InfoKind::Tiles : json ? InfoKind::Json : InfoKind::Text;

    int status = 0;
    ScreenReading reading;
    bool first = true;
    for (const std::string& name : files) {
        const InfoText told = tellScreenFile(name, kind, reading);
        // A termination signal only noted (as for every command): it ends the command here.
        if (const int signalNumber = pendingSignal()) dieOfSignal(signalNumber);
        if (!told.problem.empty()) std::fputs(failureLine(name, told.problem).c_str(), stderr);
        if (!told.screenFile) status = 1;
        // The text of each file after the first follows an empty line.
        const bool apart = kind == InfoKind::Text && !first && !told.out.empty();
        // Turns false once something has been told, not once a file has been tried: as text, if
        // the first of three files fails, the second comes without an empty line before it and the
        // third after one.
        if (!told.out.empty()) first = false;
        if (!writeToStandardOutput((apart ? "\n" : "") + told.out)) return 1;  // the lines after it would fail alike
    }
    return status;
}

}  // namespace s2draw
