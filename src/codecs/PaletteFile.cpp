/*
 * Writes a list of colours in one of four palette formats and reads such a file back, telling its
 * kind from the content. readPaletteFile tries the text headers, then a hex colour on the first
 * line that is not blank, then the file's size, and hands over to one reader; that order matters,
 * since the later tests are the looser ones. The text readers walk the lines with a LineCursor,
 * which also supplies the column for a problem. Reading ends at the first problem, and failed then
 * returns it with no colours.
 */
#include "codecs/PaletteFile.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "codecs/TextLines.h"

namespace s2draw {

namespace {

using What = PaletteProblem::What;

constexpr std::size_t MostColors = 256;
constexpr std::size_t ActSize = 3 * MostColors;
// The longer form is 772 bytes: the 768 of the table, two of count and two more that the reader
// does not use.
constexpr std::size_t ActWithCountSize = ActSize + 4;
constexpr std::string_view GimpFirstLine = "GIMP Palette";
constexpr std::string_view JascFirstLine = "JASC-PAL";
constexpr std::string_view JascVersion = "0100";
constexpr int GimpColumns = 16;  // how GIMP lays the colours out in its palette view

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

std::string gimpName(std::string_view name) {
    std::string line(name.empty() ? std::string_view("s2draw") : name);
    for (char& c : line) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
        // letters of a UTF-8 name would turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return line;
}

// A reader of one line's fields from left to right; columns are 1-based.
struct LineCursor {
    std::string_view line;
    // Never past line.size(); equal to it once the line is used up.
    std::size_t at = 0;

    void skipBlanks() {
        while (at < line.size() && isBlank(line[at])) ++at;
    }
    int column() const { return static_cast<int>(at) + 1; }
    // Moves the cursor past blanks as a side effect. Callers rely on this: after a false result,
    // at is the index of a byte that is not blank.
    bool atEnd() {
        skipBlanks();
        return at == line.size();
    }
};

// One 0 ... 255 component, or the problem at its place.
std::optional<PaletteProblem> readComponent(LineCursor& cursor, int line, std::uint8_t& component) {
    // Blanks go first so that the column reported is where the number starts, or the line's end
    // when there is none.
    cursor.skipBlanks();
    const int column = cursor.column();
    if (cursor.at == cursor.line.size()) return PaletteProblem{What::MissingComponent, line, column};
    const char* first = cursor.line.data() + cursor.at;
    const char* last = cursor.line.data() + cursor.line.size();
    unsigned value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must end at a blank or the line's end, so 12,34 is refused at the comma instead
    // of being read as 12. A minus sign fails too, because from_chars takes none for an unsigned
    // value.
    if (error != std::errc() || value > 255 || (end != last && !isBlank(*end))) {
        return PaletteProblem{What::BadComponent, line, column};
    }
    cursor.at += static_cast<std::size_t>(end - first);
    component = static_cast<std::uint8_t>(value);
    return std::nullopt;
}

std::optional<PaletteProblem> readColor(LineCursor& cursor, int line, Rgb& color) {
    // On a problem the components read so far stay in color, so callers drop it.
    for (std::uint8_t* component : {&color.red, &color.green, &color.blue}) {
        if (auto problem = readComponent(cursor, line, *component)) return problem;
    }
    return std::nullopt;
}

PaletteReading failed(PaletteFormat format, PaletteProblem problem) { return {format, {}, problem}; }

// "Name:" and "Columns:" lines, comments and blank lines between the colours; each colour's name
// after its numbers is GIMP's own business.
PaletteReading readGimp(const std::vector<std::string_view>& lines) {
    PaletteReading reading{PaletteFormat::Gpl, {}, {}};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        LineCursor cursor{lines[i]};
        // atEnd has to run first: it moves the cursor to the first byte that is not blank and
        // rules out an index past the line.
        if (cursor.atEnd() || lines[i][cursor.at] == '#') continue;
        // These two count only at the very start of a line; with a blank before it, Name: would be
        // read as a colour and give BadComponent.
        if (lines[i].starts_with("Name:") || lines[i].starts_with("Columns:")) continue;
        // Tested only once a line is known to hold a colour, so comments and blank lines may still
        // follow the 256th.
        if (reading.colors.size() == MostColors) return failed(PaletteFormat::Gpl, {What::TooManyColors, line, 1});
        Rgb color;
        if (auto problem = readColor(cursor, line, color)) return failed(PaletteFormat::Gpl, *problem);
        reading.colors.push_back(color);
    }
    if (reading.colors.empty()) return failed(PaletteFormat::Gpl, {What::NoColors, 0, 0});
    return reading;
}

PaletteReading readJasc(const std::vector<std::string_view>& lines) {
    constexpr PaletteFormat Pal = PaletteFormat::Pal;
    // The whole line has to match, so even 0100 with a space after it is BadVersion.
    if (lines.size() < 2 || lines[1] != JascVersion) return failed(Pal, {What::BadVersion, 2, 1});
    std::size_t count = 0;
    // A missing third line becomes an empty view, on which from_chars fails, so it ends as
    // BadCount.
    const std::string_view countLine = lines.size() > 2 ? lines[2] : std::string_view();
    const auto [end, error] = std::from_chars(countLine.data(), countLine.data() + countLine.size(), count);
    if (error != std::errc() || end != countLine.data() + countLine.size() || count == 0 || count > MostColors) {
        return failed(Pal, {What::BadCount, 3, 1});
    }
    PaletteReading reading{Pal, {}, {}};
    // The count alone ends the loop, and lines after the last colour are not looked at. Blank
    // lines are not skipped here: one among the colours is a MissingComponent.
    for (std::size_t i = 3; reading.colors.size() < count; ++i) {
        const int line = static_cast<int>(i) + 1;
        if (i >= lines.size()) return failed(Pal, {What::TooFewColors, line, 1});
        LineCursor cursor{lines[i]};
        Rgb color;
        if (auto problem = readColor(cursor, line, color)) return failed(Pal, *problem);
        // atEnd leaves the cursor on the extra text, so column() points at it: 7 for "1 2 3 x".
        if (!cursor.atEnd()) return failed(Pal, {What::ExtraText, line, cursor.column()});
        reading.colors.push_back(color);
    }
    return reading;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// RRGGBB, "#" before it allowed, blanks around it.
std::optional<Rgb> hexColor(std::string_view line) {
    LineCursor cursor{line};
    cursor.skipBlanks();
    if (cursor.at < line.size() && line[cursor.at] == '#') ++cursor.at;
    // at is at most line.size(), so the subtraction cannot wrap. This test also keeps the six
    // reads below within the line, and refuses short forms such as #fff.
    if (line.size() - cursor.at < 6) return std::nullopt;
    std::uint8_t components[3];
    for (int k = 0; k < 3; ++k) {
        const int high = hexDigit(line[cursor.at + 2 * k]);
        const int low = hexDigit(line[cursor.at + 2 * k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The digits a and 0 give 16 * 10 + 0 = 160.
        components[k] = static_cast<std::uint8_t>(16 * high + low);
    }
    cursor.at += 6;
    // Refuses a seventh digit or a name after the colour.
    if (!cursor.atEnd()) return std::nullopt;
    return Rgb{components[0], components[1], components[2]};
}

// Gives lines.size() when every line is blank; readPaletteFile tests for that value.
std::size_t firstTextLine(const std::vector<std::string_view>& lines) {
    std::size_t i = 0;
    while (i < lines.size() && LineCursor{lines[i]}.atEnd()) ++i;
    return i;
}

// Needs no test for an empty result: it is called only after a first line has parsed as a hex
// colour.
PaletteReading readHex(const std::vector<std::string_view>& lines) {
    PaletteReading reading{PaletteFormat::Hex, {}, {}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (LineCursor{lines[i]}.atEnd()) continue;
        if (reading.colors.size() == MostColors) return failed(PaletteFormat::Hex, {What::TooManyColors, line, 1});
        const auto color = hexColor(lines[i]);
        if (!color) return failed(PaletteFormat::Hex, {What::BadHexColor, line, 1});
        reading.colors.push_back(*color);
    }
    return reading;
}

// The file must be 768 or 772 bytes, as the caller has checked; the last colour then ends at byte
// 767.
PaletteReading readAct(std::span<const std::uint8_t> file) {
    std::size_t count = MostColors;
    if (file.size() == ActWithCountSize) {
        // High byte first: 01 00 is 256 and 00 10 is 16.
        count = std::size_t{file[ActSize]} << 8 | file[ActSize + 1];
        if (count == 0 || count > MostColors) return failed(PaletteFormat::Act, {What::BadCount, 0, 0});
    }
    PaletteReading reading{PaletteFormat::Act, {}, {}};
    for (std::size_t i = 0; i < count; ++i) reading.colors.push_back({file[3 * i], file[3 * i + 1], file[3 * i + 2]});
    return reading;
}

}  // namespace

// The match is exact: capitals or a leading dot give nothing.
std::optional<PaletteFormat> paletteFormatNamed(std::string_view name) {
    if (name == "gpl") return PaletteFormat::Gpl;
    if (name == "pal") return PaletteFormat::Pal;
    if (name == "act") return PaletteFormat::Act;
    if (name == "hex") return PaletteFormat::Hex;
    return std::nullopt;
}

std::vector<std::uint8_t> writePaletteFile(std::span<const Rgb> colors, PaletteFormat format, std::string_view name) {
    // Colours past the 256th are dropped here, before any count is written, so the counts below
    // agree with the colours.
    colors = colors.first(std::min(colors.size(), MostColors));
    std::vector<std::uint8_t> out;
    // The longest line, a gpl one with three-digit components and index, takes 22 characters.
    char line[64];
    switch (format) {
    case PaletteFormat::Gpl:
        // GIMP's own layout: the header, "#", then the components right-aligned in three columns.
        append(out, std::string(GimpFirstLine) + "\nName: " + gimpName(name) + "\nColumns: " +
                        std::to_string(GimpColumns) + "\n#\n");
        for (std::size_t i = 0; i < colors.size(); ++i) {
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %zu\n", colors[i].red, colors[i].green,
                          colors[i].blue, i);
            append(out, line);
        }
        break;
    case PaletteFormat::Pal:
        append(out, std::string(JascFirstLine) + "\r\n" + std::string(JascVersion) + "\r\n" +
                        std::to_string(colors.size()) + "\r\n");
        for (const Rgb& c : colors) {
            std::snprintf(line, sizeof line, "%d %d %d\r\n", c.red, c.green, c.blue);
            append(out, line);
        }
        break;
    case PaletteFormat::Act:
        // 256 colours fill the table; fewer are told by the count of the longer form.
        for (const Rgb& c : colors) out.insert(out.end(), {c.red, c.green, c.blue});
        // Black fills the unused places, since the table has a fixed size and the count must start
        // at byte 768.
        out.resize(ActSize, 0);
        if (colors.size() < MostColors) {
            // 16 colours end the file with 00 10 FF FF, making 772 bytes, and readAct takes back
            // just those 16.
            out.insert(out.end(), {static_cast<std::uint8_t>(colors.size() >> 8),
                                   static_cast<std::uint8_t>(colors.size()), 0xFF, 0xFF});
        }
        break;
    case PaletteFormat::Hex:
        for (const Rgb& c : colors) {
            std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.red, c.green, c.blue);
            append(out, line);
        }
        break;
    }
    return out;
}

PaletteReading readPaletteFile(std::span<const std::uint8_t> file) {
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const std::vector<std::string_view> lines = textLines(text);
    // Only the start has to match here, whereas the JASC line below must match as a whole.
    if (!lines.empty() && lines[0].starts_with(GimpFirstLine)) return readGimp(lines);
    if (!lines.empty() && lines[0] == JascFirstLine) return readJasc(lines);
    // A binary palette is told by its size alone; hex text of that size (96 colours with CR LF
    // ends is 768 bytes) is told by its first colour, which no binary palette looks like.
    if (const std::size_t first = firstTextLine(lines); first < lines.size() && hexColor(lines[first])) {
        return readHex(lines);
    }
    // Comes before the test for blank text, so that a table whose bytes all look like spaces is
    // still read as colours.
    if (file.size() == ActSize || file.size() == ActWithCountSize) return readAct(file);
    // Text of blank lines alone is reported as a hex file without colours; a file of no bytes
    // falls through to UnknownKind.
    if (firstTextLine(lines) == lines.size() && !file.empty()) return failed(PaletteFormat::Hex, {What::NoColors, 0, 0});
    return {std::nullopt, {}, PaletteProblem{What::UnknownKind, 0, 0}};
}

}  // namespace s2draw
