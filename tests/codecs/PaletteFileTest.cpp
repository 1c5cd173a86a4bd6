// Palette files: each kind written from convert's colours reads back as them, both through the
// codec and through a small reader of each layout written here (GIMP's header and columns, JASC's
// CR LF lines, ACT's bytes, hex lines); the binary sizes and the shorter files; and the refusals,
// each at its line and column.
#include "codecs/PaletteFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace s2draw::test {
namespace {

using What = PaletteProblem::What;

// The words are i * 0x9E37 cut to 16 bits, with the top bit flipped for odd i: 0, 0x1E37, 0x3C6E
// and so on. The factor is odd, so no word comes twice.
std::vector<Rgb> convertColors() {
    std::vector<Rgb> colors;
    for (unsigned i = 0; i < 256; ++i) colors.push_back(rawColor(static_cast<ColorWord>(i * 0x9E37u + 0x8000u * (i & 1))));
    return colors;
}

// Both conversions take the whole range, so zero bytes inside a binary file survive, and bytes
// above 127 come back unchanged.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The colours of each kind, as the layout says them, read without the codec.
std::vector<Rgb> ownReading(PaletteFormat format, const std::string& file) {
    // The checks below are EXPECT and not ASSERT because GoogleTest's fatal assertions need a
    // function that returns void.
    std::vector<Rgb> colors;
    std::istringstream in(file);
    std::string line;
    int r, g, b, index;
    unsigned hr, hg, hb;
    char name[16];
    switch (format) {
    case PaletteFormat::Gpl:
        // The name in the second line is what the writer puts there when the caller passes no
        // title.
        for (const char* header : {"GIMP Palette", "Name: s2draw", "Columns: 16", "#"}) {
            std::getline(in, line);
            EXPECT_EQ(line, header);
        }
        while (std::getline(in, line)) {
            // The tab in this format matches any run of blanks, so the length check that follows
            // is what holds the columns to their widths.
            EXPECT_EQ(std::sscanf(line.c_str(), "%3d %3d %3d\t%5s %d", &r, &g, &b, name, &index), 5) << line;
            // 11 is three columns of 3 with two blanks between them, and 7 is the tab, "Index" and
            // a blank. The line "  0   8 248", tab, "Index 0" thus has 11 + 7 + 1 = 19 characters.
            EXPECT_EQ(line.size(), 11 + 7 + std::to_string(index).size()) << line;  // three columns of 3, a tab
            EXPECT_EQ(index, static_cast<int>(colors.size()));
            colors.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
        }
        break;
    case PaletteFormat::Pal:
        // The three header lines take 10 + 6 + 5 = 21 bytes with their CR LF, which is where the
        // colours start.
        EXPECT_EQ(file.substr(0, 21), "JASC-PAL\r\n0100\r\n256\r\n");
        for (std::size_t at = 21; at < file.size();) {
            const std::size_t end = file.find("\r\n", at);
            // Each colour line is found by its CR LF, so the last one must have it too.
            EXPECT_NE(end, std::string::npos);
            EXPECT_EQ(std::sscanf(file.substr(at, end - at).c_str(), "%d %d %d", &r, &g, &b), 3);
            colors.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
            at = end + 2;
        }
        break;
    case PaletteFormat::Act:
        // A full table is 256 * 3 bytes with no count behind it.
        EXPECT_EQ(file.size(), 768u);
        for (std::size_t i = 0; i + 2 < file.size(); i += 3) {
            colors.push_back({std::uint8_t(file[i]), std::uint8_t(file[i + 1]), std::uint8_t(file[i + 2])});
        }
        break;
    case PaletteFormat::Hex:
        while (std::getline(in, line)) {
            // getline drops only the LF, so a CR before it would make the length 7 and fail here.
            EXPECT_EQ(line.size(), 6u);
            EXPECT_EQ(std::sscanf(line.c_str(), "%2x%2x%2x", &hr, &hg, &hb), 3);
            colors.push_back({std::uint8_t(hr), std::uint8_t(hg), std::uint8_t(hb)});
        }
        break;
    }
    return colors;
}

// The separate layout reader is needed because a mistake shared by the codec's writer and reader
// would still pass a round trip between those two.
TEST(PaletteFile, EveryKindReadsBackAsItsColoursThroughTheCodecAndALayoutReader) {
    const std::vector<Rgb> colors = convertColors();
    for (const char* name : {"gpl", "pal", "act", "hex"}) {
        SCOPED_TRACE(name);
        const PaletteFormat format = *paletteFormatNamed(name);
        const std::vector<std::uint8_t> file = writePaletteFile(colors, format);
        EXPECT_EQ(ownReading(format, text(file)), colors);
        const PaletteReading reading = readPaletteFile(file);
        ASSERT_FALSE(reading.problem);
        EXPECT_EQ(reading.format, format);
        EXPECT_EQ(reading.colors, colors);
    }
    EXPECT_FALSE(paletteFormatNamed("png"));
}

// The line feed inside the title comes out as a blank, since otherwise the name would run over
// into a second header line.
TEST(PaletteFile, GimpLinesAreGimpsOwnLayout) {
    const std::string file = text(writePaletteFile(std::vector<Rgb>{{0, 8, 248}, {16, 24, 32}}, PaletteFormat::Gpl,
                                                   "TITLE\n.S2D"));
    EXPECT_EQ(file, "GIMP Palette\nName: TITLE .S2D\nColumns: 16\n#\n  0   8 248\tIndex 0\n 16  24  32\tIndex 1\n");
}

TEST(PaletteFile, ShorterFilesGiveOnlyTheirColours) {
    const std::vector<Rgb> three{{1, 2, 3}, {4, 5, 6}, {255, 0, 128}};
    // ACT of fewer colours is the 772-byte form with the count.
    const std::vector<std::uint8_t> act = writePaletteFile(three, PaletteFormat::Act);
    // The 768 colour bytes are followed by 4 more. The first two of them are the count with its
    // high byte first, so 0 and 3 mean three colours.
    ASSERT_EQ(act.size(), 772u);
    EXPECT_EQ(act[768], 0);
    EXPECT_EQ(act[769], 3);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        PaletteFormat format;
    };
    // Without a count all 256 entries stand, black ones included. Bytes 3 to 5 are entry 1.
    std::vector<std::uint8_t> raw(768, 0);
    raw[3] = 4, raw[4] = 5, raw[5] = 6;
    // The texts vary what the writer never does: the other line ends, blank lines, a missing
    // Columns line, tabs between numbers, no final line end, a byte order mark and a leading #. In
    // the hex case that # also ends the \xBF escape, which a digit would have extended.
    const std::vector<Case> cases{
        {"act with count", act, PaletteFormat::Act},
        {"gpl", bytes("GIMP Palette\r\nName: x\r\n\r\n# c\r\n1 2 3 a\r\n  4\t5 6\r\n255 0 128"), PaletteFormat::Gpl},
        {"pal", bytes("JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n255 0 128\n"), PaletteFormat::Pal},
        {"hex", bytes("\xEF\xBB\xBF#010203\n040506\r\n\nff0080\n"), PaletteFormat::Hex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaletteReading reading = readPaletteFile(c.file);
        ASSERT_FALSE(reading.problem);
        EXPECT_EQ(reading.format, c.format);
        EXPECT_EQ(reading.colors, three);
    }
    const PaletteReading rawReading = readPaletteFile(raw);
    ASSERT_EQ(rawReading.colors.size(), 256u);
    EXPECT_EQ(rawReading.colors[1], (Rgb{4, 5, 6}));
}

// 96 lines of 8 bytes make 768, the size of an ACT file without a count, so the size alone must
// not decide the kind.
TEST(PaletteFile, HexTextOfABinarySizeIsReadAsText) {
    std::string file;
    for (int i = 0; i < 96; ++i) file += "0a0b0c\r\n";
    ASSERT_EQ(file.size(), 768u);
    const PaletteReading reading = readPaletteFile(bytes(file));
    EXPECT_EQ(reading.format, PaletteFormat::Hex);
    EXPECT_EQ(reading.colors, std::vector<Rgb>(96, Rgb{10, 11, 12}));
}

TEST(PaletteFile, RefusalsSayWhereTheFileGoesWrong) {
    std::string many = "GIMP Palette\n";
    for (int i = 0; i < 257; ++i) many += "1 2 3\n";
    std::vector<std::uint8_t> badCount(772, 0);
    badCount[768] = 1;  // 256 + 1
    badCount[769] = 1;
    struct Case {
        std::vector<std::uint8_t> file;
        PaletteProblem problem;
    };
    const std::vector<Case> cases{
        {bytes("PNG"), {What::UnknownKind, 0, 0}},
        {bytes(""), {What::UnknownKind, 0, 0}},
        {bytes("GIMP Palette\n1 2 300 x\n"), {What::BadComponent, 2, 5}},
        {bytes("GIMP Palette\n1 2\n"), {What::MissingComponent, 2, 4}},
        {bytes("GIMP Palette\n1 -2 3\n"), {What::BadComponent, 2, 3}},
        {bytes("GIMP Palette\n# none\n"), {What::NoColors, 0, 0}},
        {bytes(many), {What::TooManyColors, 258, 1}},
        {bytes("JASC-PAL\n0200\n1\n1 2 3\n"), {What::BadVersion, 2, 1}},
        {bytes("JASC-PAL\n0100\n257\n"), {What::BadCount, 3, 1}},
        {bytes("JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n"), {What::TooFewColors, 5, 1}},
        {bytes("JASC-PAL\n0100\n1\n1 2 3 4\n"), {What::ExtraText, 4, 7}},
        {bytes("010203\n0102\n"), {What::BadHexColor, 2, 1}},
        {bytes("010203\n01020g\n"), {What::BadHexColor, 2, 1}},
        {badCount, {What::BadCount, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.file).substr(0, 40));
        const PaletteReading reading = readPaletteFile(c.file);
        ASSERT_TRUE(reading.problem);
        EXPECT_EQ(*reading.problem, c.problem);
    }
}

}  // namespace
}  // namespace s2draw::test
