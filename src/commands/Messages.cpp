/*
 * Builds the wording that commands show: quoted names, counts, tile and area names, and the
 * reasons behind failures. Names and free text are cut by nextPiece into characters to show and
 * bytes to escape; quoted chooses the quotes around those pieces, while visibleText marks the
 * escapes alone, so that control characters do not reach a terminal raw. The builders return
 * strings for the caller to place; reportFailure and usageError print to standard error and return
 * the exit status, 1 and 2.
 */
#include "commands/Messages.h"

#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/StopRequest.h"
#include "platform/Signals.h"
#include "wayback/ImportPlan.h"

namespace s2draw {

namespace {

// One piece of a name: a character (one byte, or the bytes of one UTF-8 character), or a byte that
// must be escaped (a control byte, or a byte that is not part of a valid UTF-8 character).
struct Piece {
    // A view into the text that was cut, so a Piece must not outlive that text.
    std::string_view bytes;
    bool escaped = false;
};

// The length of the valid UTF-8 character at the start of text, or 0.
std::size_t utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, which rules out overlong forms,
    unsigned char high = 0xBF; // surrogates and code points past U+10FFFF
    // C0 and C1 could only start overlong forms, and 80 to BF only continue a character, so none
    // of them is taken as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would spell a code point under U+0800, which fits in two
        // bytes; after ED one above 9F would spell a surrogate, from U+D800 on.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a character cut short at the end of the text gives 0 and
    // byte(1) is not read past the end.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    // U+0080 ... U+009F are the C1 control characters: a terminal may act on them.
    if (lead == 0xC2 && byte(1) < 0xA0) return 0;
    return length;
}

Piece nextPiece(std::string_view text) {
    // The text must not be empty: the loops that call this stop at the end of theirs. A returned
    // piece has at least one byte, so those loops advance.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x20 || lead == 0x7F) return {text.substr(0, 1), true};
    if (lead < 0x80) return {text.substr(0, 1), false};
    // A bad sequence is given up one byte at a time: C2 85, the control character U+0085, becomes
    // two escaped pieces, \302 and \205.
    const std::size_t length = utf8Length(text);
    if (length == 0) return {text.substr(0, 1), true};
    return {text.substr(0, length), false};
}

// A character that a shell would take for something else, so that the name needs its quotes.
bool needsQuotes(char c, std::size_t at, std::size_t size) {
    // Some characters count by position: a{b} and a#b stay bare, while { alone and #a get quotes.
    switch (c) {
        case '{': case '}': return size == 1;
        case '#': case '~': return at == 0;
        case ' ': case '!': case '"': case '$': case '&': case '\'': case '(': case ')': case '*':
        case ';': case '<': case '=': case '>': case '?': case '[': case '\\': case '^': case '`':
        case '|':
            return true;
        default: return false;
    }
}

// A character that double quotes show as it is, so that "it's" can stand for a name whose only
// trouble is a single quote.
bool plainInDoubleQuotes(const Piece& piece, std::size_t at) {
    if (piece.escaped) return false;
    if (piece.bytes.size() > 1) return true;  // a UTF-8 character
    const char c = piece.bytes[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '%': case '+': case ',': case '-': case '.': case '/': case ':': case ']': case '_':
        case ' ': case '\'': case '@':
            return true;
        case '#': case '~': return at == 0;
        default: return false;
    }
}

void appendEscape(std::string& out, unsigned char byte) {
    out += '\\';
    switch (byte) {
        case '\a': out += 'a'; return;
        case '\b': out += 'b'; return;
        case '\f': out += 'f'; return;
        case '\n': out += 'n'; return;
        case '\r': out += 'r'; return;
        case '\t': out += 't'; return;
        case '\v': out += 'v'; return;
        default: break;
    }
    // Three octal digits for any other byte, its top two bits and then three and three: 0x1B gives
    // \033.
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

std::string quoted(std::string_view name, bool always) {
    // The first pass over the name only decides whether it needs quotes and whether double quotes
    // would do. A name that needs none comes back unchanged; an empty one is quoted, or it would
    // vanish from the line.
    bool quotes = always || name.empty();
    bool singleQuote = false;
    bool doubleQuotesDo = true;
    for (std::size_t at = 0; at < name.size();) {
        const Piece piece = nextPiece(name.substr(at));
        if (piece.escaped || (piece.bytes.size() == 1 && needsQuotes(piece.bytes[0], at, name.size()))) quotes = true;
        if (piece.bytes == "'") singleQuote = true;
        doubleQuotesDo = doubleQuotesDo && plainInDoubleQuotes(piece, at);
        at += piece.bytes.size();
    }
    if (!quotes) return std::string(name);
    // Double quotes serve when there is a single quote and nothing that they might alter: it's
    // becomes "it's", while it's $5 goes on to single quotes and becomes 'it'\''s $5'.
    if (singleQuote && doubleQuotesDo) return "\"" + std::string(name) + "\"";

    // Single quotes; an escape opens $'...' (closing the quotes before it), and the next plain
    // character closes that and opens plain quotes again.
    std::string out = "'";
    // Tells which quotes are open. The name a, newline, b comes out as 'a'$'\n''b'; a newline
    // alone gives ''$'\n', with an empty pair of quotes first.
    bool inEscape = false;
    for (std::size_t at = 0; at < name.size();) {
        const Piece piece = nextPiece(name.substr(at));
        at += piece.bytes.size();
        if (piece.escaped) {
            if (!inEscape) out += "'$'";
            inEscape = true;
            appendEscape(out, static_cast<unsigned char>(piece.bytes[0]));
        } else if (piece.bytes == "'") {
            out += "'\\''";  // closes whichever quotes are open, and opens plain ones
            inEscape = false;
        } else {
            if (inEscape) out += "''";
            inEscape = false;
            out += piece.bytes;
        }
    }
    // Closes whichever quotes are open, plain or escaped, since both end in a single quote.
    return out += '\'';
}

}  // namespace

std::string quotedName(std::string_view name) { return quoted(name, false); }

std::string quotedWord(std::string_view word) { return quoted(word, true); }

std::string visibleText(std::string_view text) {
    std::string out;
    bool inEscape = false;
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = nextPiece(text.substr(at));
        at += piece.bytes.size();
        // Quotes are written where escaped and plain text meet: a, newline, b gives a$'\n'b, and
        // two escapes in a row share one pair. Plain text stays as it is, without quotes of its
        // own.
        if (piece.escaped != inEscape) out += inEscape ? "'" : "$'";
        inEscape = piece.escaped;
        if (piece.escaped) {
            appendEscape(out, static_cast<unsigned char>(piece.bytes[0]));
        } else {
            out += piece.bytes;
        }
    }
    if (inEscape) out += '\'';
    return out;
}

std::string counted(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string notEnoughMemory(std::string_view toDo) { return std::string(NotEnoughMemory) + " to " + std::string(toDo); }

std::string standardOutputIsATerminal(std::string_view holds) {
    return "is a terminal; " + std::string(holds) + " is not written to it (--force writes it)";
}

void reportNotEnoughMemory() {
    // Printed straight from the constant, without building a string, as there may be no memory for
    // one. The precision is given because a string view need not end in a null.
    std::fprintf(stderr, "s2draw: %.*s\n", static_cast<int>(NotEnoughMemory.size()), NotEnoughMemory.data());
}

std::string systemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string failureLine(std::string_view name, std::string_view reason) {
    std::string line = "s2draw: ";
    line += quotedName(name);
    line += ": ";
    line += reason;
    line += '\n';
    return line;
}

std::string standardOutputFailure(std::string_view reason) {
    return "s2draw: standard output: " + std::string(reason) + "\n";
}

std::string usageLines(std::string_view command, std::string_view reason) {
    std::string lines(command);
    lines += ": ";
    // Passing the reason through visibleText keeps a newline in it from breaking the line.
    lines += visibleText(reason);
    lines += "\nTry '";
    lines += command;
    lines += " --help' for more information.\n";
    return lines;
}

int reportFailure(const std::string& line) {
    // A pending signal takes precedence: the command then dies of it, and neither the line nor
    // status 1 comes out.
    if (const int signalNumber = pendingSignal()) dieOfSignal(signalNumber);
    std::fputs(line.c_str(), stderr);
    return 1;
}

int usageError(std::string_view command, std::string_view reason) {
    std::fputs(usageLines(command, reason).c_str(), stderr);
    return 2;
}

std::string tileName(int tile) {
    // Tiles count row by row from the top left, and the last pixel named is inclusive. On a map 64
    // tiles wide, tile 65 is 1,1, its pixels running from CellSize to 2 * CellSize - 1 each way.
    const int column = tile % MapTiles, row = tile / MapTiles;
    return "tile " + std::to_string(column) + "," + std::to_string(row) + " (pixels " +
           std::to_string(column * CellSize) + "," + std::to_string(row * CellSize) + " to " +
           std::to_string(column * CellSize + CellSize - 1) + "," + std::to_string(row * CellSize + CellSize - 1) + ")";
}

std::string_view areaName(ScreenArea area) {
    switch (area) {
        case ScreenArea::Header: return "the header";
        case ScreenArea::Map: return "the map";
        case ScreenArea::Colors: return "the colour table";
        case ScreenArea::Patterns: break;
    }
    return "the patterns";
}

std::string importProblemReason(const ImportProblem& problem) {
    using Kind = ImportProblem::Kind;
    switch (problem.kind) {
        case Kind::PaletteWithoutOne: return "--palette takes an indexed picture's palette, and this picture has none";
        case Kind::ColorNotInTable: {
            // Seven characters and the terminating null: #FF8000 fills the array exactly.
            char color[8];
            std::snprintf(color, sizeof color, "#%02X%02X%02X", problem.pixelColor.red, problem.pixelColor.green,
                          problem.pixelColor.blue);
            return "pixel " + std::to_string(problem.pixel % ImageSide) + "," + std::to_string(problem.pixel / ImageSide) +
                   ": colour " + color + " is not in the colour table";
        }
        case Kind::ColorsNotInTable:
            return std::to_string(problem.count) + " pixels in all have colours that are not in the colour table";
        case Kind::SharedPatternBytes: {
            // An area, if there is one, is what gets named; otherTile is read when no area is set.
            const std::string with = problem.area ? std::string(areaName(*problem.area))
                                                  : "tile " + std::to_string(problem.otherTile % MapTiles) + "," +
                                                        std::to_string(problem.otherTile / MapTiles);
            return tileName(problem.tile) + " shares pattern bytes with " + with;
        }
        case Kind::CannotChangeInPlace:
            return problem.count == 1 ? "1 tile cannot change where it is; --allocate gives it a pattern of its own"
                                      : std::to_string(problem.count) +
                                            " tiles cannot change where they are; --allocate gives them patterns of their own";
        case Kind::DidNotFit:
            return counted(problem.count, "tile", "tiles") + " did not fit: a pattern of " +
                   (problem.count == 1 ? "its" : "their") + " own would need a map word past 65535";
        case Kind::SignatureLost: return "the written file would lose its signature";
        case Kind::TileDoesNotReadBack: return tileName(problem.tile) + " would not read back as the picture has it";
        case Kind::ColorDoesNotReadBack: return "colour " + std::to_string(problem.color) + " would not read back as it should";
    }
    return {};
}

}  // namespace s2draw
