#include "commands/InfoCommand.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/ScreenFileBytes.h"
#include "commands/StandardOutput.h"
#include "base/StopRequest.h"
#include "wayback/ScreenFacts.h"
#include "format/ScreenPlaces.h"
#include "format/TileSharing.h"
#include "platform/Signals.h"

namespace s2draw {

namespace {

nlohmann::ordered_json asJson(const std::string& name, const ScreenFacts& facts) {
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
    object["areas"] = {{"header", span(headerSpan())},
                       {"map", span(mapSpan(facts.places))},
                       {"colors", span(colorSpan(facts.places))},
                       {"patterns", span({facts.patternSpanFirst, facts.patternSpanEnd})}};
    return object;
}

// One line of JSON Lines. A name's bytes that are not UTF-8 become U+FFFD.
std::string jsonLine(const nlohmann::ordered_json& object) {
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string asText(const std::string& name, const ScreenFacts& facts) {
    std::string text = quotedName(name) + "\n";
    auto line = [&text](const char* label, const std::string& value) {
        char start[32];
        std::snprintf(start, sizeof start, "  %-18s", label);
        text += start + value + "\n";
    };
    auto n = [](auto value) { return std::to_string(value); };
    line("signature", facts.screenFile ? "SEGA SATURN SCR" : std::string(NotScreenFile));
    line("size", n(facts.size) + " bytes");
    if (!facts.screenFile) return text;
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

std::string infoJsonLine(const std::string& name, const ScreenFacts& facts) { return jsonLine(asJson(name, facts)); }

int runInfoCommand(int argc, char** argv) {
    std::vector<std::string> files;
    bool json = false;
    CLI::App app{"Tells what screen files hold, without converting them.", "s2draw info"};
    app.add_option("FILE", files, "Files to look at")->required()->type_name("");
    app.add_flag("--json", json, "One JSON object per file, one per line (JSON Lines)");
    app.footer("Exit status: 0 every file is a screen file, 1 some file is not or cannot be\n"
               "read, 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    int status = 0;
    ScreenReading reading;
    bool first = true;
    for (const std::string& name : files) {
        std::string out;
        std::string problem;  // why the file cannot be told; empty when it can
        try {
            const ScreenFileBytes read = readScreenFile(name, reading);
            // A termination signal only noted (as for every command): it ends the command here.
            if (const int signalNumber = pendingSignal()) dieOfSignal(signalNumber);
            if (read.error != 0) {
                problem = systemReason(read.error);
            } else {
                const ScreenFacts facts = read.screenFile ? screenFacts(reading) : otherFileFacts(read.size);
                if (!facts.screenFile) status = 1;
                out = json ? infoJsonLine(name, facts) : (first ? "" : "\n") + asText(name, facts);
                first = false;
            }
        } catch (const std::bad_alloc&) {
            reading.areas = ScreenAreas();  // its buffers go back for the files after it
            out.clear();
            problem = notEnoughMemory("read it");
        }
        if (!problem.empty()) {
            std::fputs(failureLine(name, problem).c_str(), stderr);
            if (json) out = jsonLine(nlohmann::ordered_json{{"file", name}, {"error", problem}});
            status = 1;
        }
        if (!writeToStandardOutput(out)) return 1;  // the lines after it would fail alike
    }
    return status;
}

}  // namespace s2draw
