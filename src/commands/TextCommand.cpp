/*
 * Runs the text command: it checks the options, reads the table file, encodes TEXT into map words
 * with it, and hands those words to editFile as one request. Usage errors come first, before a
 * file is opened; then the table, the characters and the room in the row are checked in turn, each
 * step relying on the one before. Problems found here and problems that editFile returns both
 * become Refusal entries, so that refuse prints them in one way, as lines and, with --json, as an
 * object.
 */
#include "commands/TextCommand.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/TextTable.h"
#include "commands/CommandOptions.h"
#include "commands/EditFile.h"
#include "commands/EditMessages.h"
#include "commands/Messages.h"
#include "commands/OutputChecks.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "commands/StandardOutput.h"
#include "platform/HeapTuning.h"

namespace s2draw {

namespace {

constexpr std::string_view Name = "s2draw text";

struct Options {
    std::string screenFile;
    std::string table;
    std::string at;
    std::string text;
    // Stays empty without -o, which is how the check after the parsing tells that no output was
    // named.
    std::string output;
    bool inPlace = false;
    bool force = false;
    bool dryRun = false;
    bool quiet = false;
    bool json = false;
};

// A tile of the map, both numbers already checked to lie in 0 to 63; its index in the map is row *
// MapTiles + column.
struct TilePlace {
    int column = 0;
    int row = 0;
};

// "C,R", each 0 ... 63.
std::optional<TilePlace> tilePlaceOf(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    // The whole of digits must be the number: from_chars skips no blanks and takes no plus sign,
    // and end shows whether something is left over. So "63,0" is taken, while "64,0", "+1,2", "5,"
    // and "1, 2" are not. "1,2,3" fails too, because the split is at the first comma and "2,3" is
    // no number.
    auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        if (value < 0 || value >= MapTiles) return std::nullopt;
        return value;
    };
    const auto column = number(text.substr(0, comma));
    const auto row = number(text.substr(comma + 1));
    if (!column || !row) return std::nullopt;
    return TilePlace{*column, *row};
}

std::string tableProblemReason(const TextTableProblem& problem) {
    using What = TextTableProblem::What;
    std::string reason = "line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column) + ": ";
    switch (problem.what) {
        case What::BadWord: return reason + "not a map word of one to four hexadecimal digits before \"=\"";
        case What::NoEquals: return reason + "not an entry (HEX=CHARS), a comment (#) or a blank line";
        case What::NoCharacters: return reason + "no characters after \"=\"";
        case What::NotUtf8: return reason + "the characters are not UTF-8";
    }
    return reason;
}

// A problem that refuses the edit, with the file whose name its line shows.
struct Refusal {
    // The table's name for a bad table line or a character without an entry, the screen file's for
    // a lack of room or a problem that the edit found.
    std::string name;
    EditProblem problem;
};

Refusal refusal(const std::string& name, std::string reason) {
    EditProblem problem;
    problem.reason = std::move(reason);
    return {name, std::move(problem)};
}

// Says every problem on its line, and with --json as one object on standard output; returns 1.
int refuse(const Options& options, const std::vector<Refusal>& refusals) {
    std::string lines;
    std::vector<EditProblem> problems;
    for (const Refusal& r : refusals) {
        lines += failureLine(r.name, r.problem.reason);
        problems.push_back(r.problem);
    }
    // The object is made from the problems alone; the file names stand just in the lines. When
    // this write fails, its reason has been reported already, and the command ends with 1 without
    // the lines.
    if (options.json && !writeToStandardOutput(refusalJson(problems) + "\n")) return 1;
    return reportFailure(lines);
}

// The lines of the table that are no entry.
std::vector<Refusal> tableRefusals(const std::string& name, const TextTableReading& reading) {
    std::vector<Refusal> refusals;
    // Every bad line is gathered, not just the first, so that one run shows all there is to
    // correct in the table.
    for (const TextTableProblem& problem : reading.problems) refusals.push_back(refusal(name, tableProblemReason(problem)));
    return refusals;
}

// Why the text cannot be written from place: its characters that no entry begins with, or the
// room that it lacks.
std::vector<Refusal> textRefusals(const Options& options, const TextEncoding& encoding, TilePlace place) {
    if (!encoding.utf8) return {refusal(options.table, "the text is not UTF-8; nothing is written")};
    std::vector<Refusal> refusals;
    // All characters without an entry are told in one run. Their places count from 0 in the
    // encoding and from 1 in the message, so a first character with at 0 is shown as character 1.
    for (const MissingCharacter& missing : encoding.missing) {
        refusals.push_back(refusal(options.table, "no entry for " + quotedWord(missing.character) + " (character " +
                                                      std::to_string(missing.at + 1) + " of the text); nothing is written"));
    }
    // The room is judged only for a text that could be encoded in full.
    if (!refusals.empty()) return refusals;
    // Room counts tiles, that is words, not characters, since one entry may stand for several
    // characters. From column 60 there is room for 4 words, in columns 60 to 63, and a fifth is
    // refused. Without this check it would land at the start of the next row: for row 2 its index
    // would be 2 * 64 + 60 + 4 = 192, which is column 0 of row 3.
    const std::size_t room = static_cast<std::size_t>(MapTiles - place.column);
    if (encoding.words.size() > room) {
        refusals.push_back(refusal(
            options.screenFile, "the text takes " + counted(static_cast<long long>(encoding.words.size()), "tile", "tiles") +
                                    " from column " + std::to_string(place.column) +
                                    " and would run past column 63 (room for " +
                                    counted(static_cast<long long>(room), "tile", "tiles") + "); nothing is written"));
    }
    return refusals;
}

}  // namespace

int runTextCommand(int argc, char** argv) {
    keepLargeAllocationsInTheHeap();
    Options options;
    CLI::App app{"Writes a line of text into a screen file's map: the map words that a table file\n"
                 "gives for TEXT, from tile C,R to the right. Only those words change.",
                 std::string(Name)};
    app.add_option("FILE", options.screenFile, "The screen file")->required()->type_name("");
    app.add_option("TEXT", options.text, "The text, in UTF-8")->required()->type_name("");
    app.add_option("--table", options.table,
                   "The table file: HEX=CHARS lines (HEX the map word in one to four\n"
                   "hexadecimal digits), # comments and blank lines")
        ->required()
        ->type_name("T.tbl");
    app.add_option("--at", options.at, "The tile of the text's first character: column,row (0 to 63 each)")
        ->required()
        ->type_name("C,R");
    auto* output = addOutputOption(app, options.output, "Write the result to FILE (- for standard output)");
    // Giving both this and -o is refused by the parser; giving neither is caught after the
    // parsing, where --dry-run can be taken into account.
    app.add_flag("--in-place", options.inPlace, "Replace FILE with the result")->excludes(output);
    addForceFlag(app, options.force, "Replace an existing FILE of -o");
    app.add_flag("--dry-run", options.dryRun, "Check and report; write nothing");
    addQuietFlag(app, options.quiet, "No summary");
    app.add_flag("--json", options.json, "The summary, or the refusal's problems, as one JSON object on standard output");
    app.footer("At each place the longest entry that matches is taken. A character with no entry,\n"
               "or text that would run past column 63, is refused, and nothing is written.\n"
               "Exactly one of -o and --in-place (neither is needed with --dry-run).\n"
               "Exit status: 0 written, 1 refused (every file is left as it was), 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;
    if (!options.dryRun && options.output.empty() && !options.inPlace) return usageError(Name, "give -o FILE or --in-place");
    // The place is read before any file is opened, so that a mistyped --at ends as a usage error
    // whatever state the files are in.
    const std::optional<TilePlace> place = tilePlaceOf(options.at);
    if (!place) return usageError(Name, "--at takes column,row, each from 0 to 63, not " + quotedWord(options.at));
    if (auto twice = standardInputTakenTwice({options.screenFile, options.table})) return usageError(Name, *twice);
    if (options.inPlace && options.screenFile == StandardStreamName) return usageError(Name, InPlaceOfStandardInput);
    // Both would go to the same stream, and the JSON text would be mixed into the bytes of the
    // screen file.
    if (options.json && options.output == StandardStreamName) return usageError(Name, JsonAndStandardOutput);

    std::vector<std::uint8_t> tableBytes;
    if (auto failure = readWholeFile(options.table, tableBytes)) return reportFailure(*failure);
    const TextTableReading table =
        readTextTable({reinterpret_cast<const char*>(tableBytes.data()), tableBytes.size()});
    // One bad line refuses the whole edit, even when TEXT needs no entry from it.
    if (auto refusals = tableRefusals(options.table, table); !refusals.empty()) return refuse(options, refusals);
    const TextEncoding encoding = encodeText(table.table, options.text);
    if (auto refusals = textRefusals(options, encoding, *place); !refusals.empty()) return refuse(options, refusals);

    EditRequest request;
    for (std::size_t i = 0; i < encoding.words.size(); ++i) {
        // The words follow each other in one row, which textRefusals has made sure of: from --at
        // 10,2 the first goes to index 2 * 64 + 10 = 138, the next to 139.
        request.mapWords.push_back({place->row * MapTiles + place->column + static_cast<int>(i), encoding.words[i]});
    }
    EditTarget target;
    target.screenFile = options.screenFile;
    target.output = options.output;
    target.inPlace = options.inPlace;
    target.force = options.force;
    target.dryRun = options.dryRun;
    target.inputs = {options.table};
    const EditOutcome outcome = editFile(request, target);
    switch (outcome.end) {
        // This failure is a finished line and is printed as it is, while the next case has to
        // build its line from a reason and the file's name.
        case EditEnd::Failed: return reportFailure(outcome.failure);
        case EditEnd::Changed:
            return reportFailure(failureLine(options.screenFile, changedSinceReadReason()));
        case EditEnd::Refused: {
            std::vector<Refusal> refusals;
            for (const EditProblem& problem : outcome.problems) refusals.push_back({options.screenFile, problem});
            return refuse(options, refusals);
        }
        case EditEnd::Done: break;
    }
    // Asked before quiet, so --json with --quiet still writes its object; quiet drops just the
    // line below.
    if (options.json) return writeToStandardOutput(summaryJson(outcome.summary) + "\n") ? 0 : 1;
    if (!options.quiet) {
        std::string line = counted(outcome.summary.mapWordsChanged, "map word", "map words") + " changed";
        if (options.dryRun) line += "; a dry run: nothing written";
        // The summary goes to standard error, which keeps standard output for the result alone
        // when -o is "-".
        std::fputs((line + "\n").c_str(), stderr);
    }
    return 0;
}

}  // namespace s2draw
