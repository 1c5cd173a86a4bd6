// The screen target as a terminal shows it: what ConsoleOut sends is fed into a real terminal
// emulator (80 x 25 unless said), and the cells and the cursor are checked.
#include <gtest/gtest.h>

#include <string>

#include "console/ConsoleOut.h"
#include "console/Cp437.h"
#include "support/ByteCapture.h"
#include "support/VtScreen.h"

namespace s2draw::test {
namespace {

// A console whose terminal cursor starts where the console believes it starts (row 1-based,
// column 0-based), unless the terminal is told to stand elsewhere.
struct ScreenConsole {
    explicit ScreenConsole(CursorPos start = {1, 0}, int rows = 25, int columns = 80,
                           bool redirected = false)
        : vt(rows, columns), sink(vt), console(setupFor(start, rows, redirected)) {
        // Both sides get the same start, so their cursors agree before a test writes. The sequence
        // counts columns from 1; a start column of 80, a full line, asks for column 81, which a
        // terminal takes as its last.
        vt.feed("\x1b[" + std::to_string(start.row) + ";" + std::to_string(start.column + 1) + "H");
    }
    ConsoleOut::Setup setupFor(CursorPos start, int rows, bool redirected) {
        ConsoleOut::Setup setup;
        setup.redirected = redirected;
        setup.stream = &stream;
        setup.screen = &sink;
        setup.screenRows = rows;
        setup.start = start;
        return setup;
    }
    // The console's cursor and the terminal's agree (the terminal stays in column 79 when full).
    void expectCursor(CursorPos expected, const std::string& what = {}) const {
        EXPECT_EQ(console.cursor(), expected) << what;
        // The console's {3, 80} is {2, 79} here: the terminal's rows count from 0, and an
        // 80-column terminal has no column 80.
        EXPECT_EQ(vt.cursor(), (VtPos{expected.row - 1, std::min(expected.column, 79)})) << what;
    }
    // The order of the members matters: sink is built from vt, and setupFor gives console the
    // addresses of stream and sink, so console must come last. A copy would still point into the
    // old object.
    VtScreen vt;
    VtScreenSink sink;
    ByteCapture stream;
    ConsoleOut console;
};

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) out += utf8(c);
    return out;
}

TEST(ScreenTargetTest, TitleLineShowsTheArrowInColumn14) {
    ScreenConsole out;
    // The empty item ends row 1, so the title stands in row 2. `(kalmodravinex` fills columns 0 to
    // 13, the arrow takes 14, and the remaining 27 characters end in column 41. Byte 27 must come
    // out as a glyph, not as the start of an escape sequence.
    out.console.printText("", PrintSeparator::LineEnd);
    out.console.printText("(kalmodravinex", PrintSeparator::Semicolon);
    out.console.printText("\x1b", PrintSeparator::Semicolon);
    out.console.printText(") - .S2D to .RAW converter.", PrintSeparator::LineEnd);
    EXPECT_EQ(out.vt.rowText(0), "");
    EXPECT_EQ(out.vt.rowText(1), "(kalmodravinex" + utf8(U'\u2190') + ") - .S2D to .RAW converter.");
    EXPECT_EQ(out.vt.cell(1, 14), U'\u2190');
    EXPECT_EQ(out.vt.cell(1, 41), U'.');
    EXPECT_EQ(out.vt.cell(1, 42), 0u);
    EXPECT_EQ(out.vt.foreground(1, 14).kind, VtColour::Kind::Default);
    EXPECT_EQ(out.vt.background(1, 14).kind, VtColour::Kind::Default);
    out.expectCursor({3, 0});
}

TEST(ScreenTargetTest, EveryByteWithoutAnActionShowsItsGlyphInOneColumn) {
    std::string shown;
    for (int byte = 0; byte < 256; ++byte) {
        const bool acts = byte == 7 || byte == 9 || byte == 10 || byte == 11 || byte == 12 ||
                          byte == 13 || (byte >= 28 && byte <= 31);
        if (!acts) shown += static_cast<char>(byte);
    }
    ScreenConsole out;
    out.console.writeText(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int row = static_cast<int>(i / 80);
        const int column = static_cast<int>(i % 80);
        const unsigned char byte = byteAt(shown, i);
        EXPECT_EQ(out.vt.cell(row, column), glyphCodePoint(byte)) << "byte " << int(byte);
    }
    // Ten bytes act, so 246 are shown: three full rows and six columns, which gives {4, 6}. The
    // formula holds only while the count is no multiple of 80, since a text that just fills a row
    // leaves the console at column 80 of that row.
    out.expectCursor({static_cast<int>(shown.size() / 80) + 1, static_cast<int>(shown.size() % 80)});
    EXPECT_EQ(out.vt.bells(), 0);
}

TEST(ScreenTargetTest, GlyphsAreThoseOfCodePage437) {
    struct Case {
        unsigned char byte;
        char32_t glyph;
    };
    // Byte 0 maps to a plain blank but 255 to a no-break space, and 230 to the micro sign, not the
    // Greek letter mu.
    for (const Case& c : {Case{0, U' '}, Case{1, U'\u263A'}, Case{3, U'\u2665'}, Case{8, U'\u25D8'},
                          Case{14, U'\u266B'}, Case{19, U'\u203C'}, Case{20, U'\u00B6'},
                          Case{27, U'\u2190'}, Case{127, U'\u2302'}, Case{128, U'\u00C7'},
                          Case{158, U'\u20A7'}, Case{176, U'\u2591'}, Case{179, U'\u2502'},
                          Case{201, U'\u2554'}, Case{219, U'\u2588'}, Case{224, U'\u03B1'},
                          Case{225, U'\u00DF'}, Case{230, U'\u00B5'}, Case{249, U'\u2219'},
                          Case{250, U'\u00B7'}, Case{254, U'\u25A0'}, Case{255, U'\u00A0'}}) {
        EXPECT_EQ(glyphCodePoint(c.byte), c.glyph) << int(c.byte);
        EXPECT_EQ(glyphUtf8(c.byte), utf8(c.glyph)) << int(c.byte);
    }
}

TEST(ScreenTargetTest, ControlCodesAct) {
    struct Case {
        std::string name;
        CursorPos start;
        std::string bytes;
        CursorPos end;
    };
    // Column 80 means a full line whose line end is still due. A tab from 79 therefore writes one
    // blank and stops at 80, while a tab at 80 first ends the line and then goes on to column 8 of
    // row 6. Cursor moves do not scroll, so right from 79 stays put on the bottom row.
    const Case cases[] = {
        {"bell", {5, 7}, "\a", {5, 7}},
        {"tab from 0", {5, 0}, "\t", {5, 8}},
        {"tab from 3", {5, 3}, "\t", {5, 8}},
        {"tab on a stop", {5, 8}, "\t", {5, 16}},
        {"tab to line full", {5, 79}, "\t", {5, 80}},
        {"tab at line full", {5, 80}, "\t", {6, 8}},
        {"line feed", {5, 7}, "\n", {6, 0}},
        {"carriage return", {5, 7}, "\r", {6, 0}},
        {"home", {5, 7}, "\x0b", {1, 0}},
        {"clear", {5, 7}, "\x0c", {1, 0}},
        {"right", {5, 7}, "\x1c", {5, 8}},
        {"right from 79", {5, 79}, "\x1c", {6, 0}},
        {"right from 79 on the bottom row", {25, 79}, "\x1c", {25, 79}},
        {"left", {5, 7}, "\x1d", {5, 6}},
        {"left from 0", {5, 0}, "\x1d", {4, 79}},
        {"left from 0 on row 1", {1, 0}, "\x1d", {1, 0}},
        {"up", {5, 7}, "\x1e", {4, 7}},
        {"up on row 1", {1, 7}, "\x1e", {1, 7}},
        {"down", {5, 7}, "\x1f", {6, 7}},
        {"down on the bottom row", {25, 7}, "\x1f", {25, 7}},
    };
    for (const Case& c : cases) {
        ScreenConsole out(c.start);
        // Writing the marker on row 3 moves the terminal's cursor without the console knowing, so
        // it is put back at the start place.
        out.vt.feed("\x1b[3;1Hrow three\x1b[" + std::to_string(c.start.row) + ";" +
                    std::to_string(std::min(c.start.column, 79) + 1) + "H");
        out.console.writeText(c.bytes);
        out.expectCursor(c.end, c.name);
        EXPECT_EQ(out.vt.bells(), c.name == "bell" ? 1 : 0) << c.name;
        // The marker tells clear from home: both end at {1, 0}, but only byte 12 wipes the row.
        EXPECT_EQ(out.vt.shows("row three"), c.name != "clear") << c.name;
        EXPECT_EQ(out.vt.scrolledOff().size(), 0u) << c.name;
    }
}

TEST(ScreenTargetTest, TabWritesBlanksOverWhatWasThere) {
    ScreenConsole out;
    // Fed straight to the terminal, so the console still believes it is at column 0. The tab
    // blanks columns 1 to 7 and b replaces the x in column 8, which leaves the tenth x.
    out.vt.feed("xxxxxxxxxx\r");
    out.console.writeText("a\tb");
    EXPECT_EQ(out.vt.rowText(0), "a       bx");
}

TEST(ScreenTargetTest, LineFullMakesItsOwnLineEnd) {
    ScreenConsole out({3, 0});
    const std::string full(80, 'f');
    out.console.writeText(full);
    out.expectCursor({3, 80}, "line full");
    out.console.writeText("g");
    EXPECT_EQ(out.vt.rowText(2), full);
    EXPECT_EQ(out.vt.rowText(3), "g");
    out.expectCursor({4, 1});

    // An item ending in column 79 and its line end make one line end, not an empty line.
    out.console.printText("", PrintSeparator::LineEnd);
    // The item fills row 5 up to column 80, and its own line end is the one that was due, so h
    // stands directly below in row 6.
    out.console.printText(full, PrintSeparator::LineEnd);
    out.console.printText("h", PrintSeparator::LineEnd);
    EXPECT_EQ(out.vt.rowText(4), full);
    EXPECT_EQ(out.vt.rowText(5), "h");
    out.expectCursor({7, 0});
}

TEST(ScreenTargetTest, LongItemRunsOnIntoTheNextRow) {
    ScreenConsole out;
    out.console.printText("ab", PrintSeparator::Semicolon);
    // 100 characters do not fit in the 78 columns after ab, so the item begins on a new row and
    // splits into 80 and 20.
    out.console.printText(std::string(100, 'x'), PrintSeparator::Semicolon);
    EXPECT_EQ(out.vt.rowText(0), "ab");
    EXPECT_EQ(out.vt.rowText(1), std::string(80, 'x'));
    EXPECT_EQ(out.vt.rowText(2), std::string(20, 'x'));
    out.expectCursor({3, 20});
}

TEST(ScreenTargetTest, LineEndsOnTheBottomRowScrollTheScreen) {
    ScreenConsole out({25, 0});
    out.vt.feed("\x1b[1;1Htop row\x1b[25;1H");
    out.console.printText("one", PrintSeparator::LineEnd);
    out.console.printText("two", PrintSeparator::LineEnd);
    // The 80 w's alone do not scroll; the 3 brings the line end that was due. That makes three
    // scrolls in all, so "one", written at row index 24, ends up at 21.
    out.console.writeText(std::string(80, 'w') + "3");
    EXPECT_EQ(out.vt.rowText(21), "one");
    EXPECT_EQ(out.vt.rowText(22), "two");
    EXPECT_EQ(out.vt.rowText(23), std::string(80, 'w'));
    EXPECT_EQ(out.vt.rowText(24), "3");
    ASSERT_EQ(out.vt.scrolledOff().size(), 3u);
    EXPECT_EQ(out.vt.scrolledOff()[0], "top row");
    out.expectCursor({25, 1});
}

TEST(ScreenTargetTest, RowsMoveRelativelySoAWrongStartRowMisplacesNothing) {
    ScreenConsole out({25, 4});           // the console believes it starts on the bottom row,
    out.vt.feed("\x1b[10;1H> ");          // but the terminal's cursor stands on row 10
    out.vt.feed("\x1b[10;5H");
    // An absolute move to row 25 would misplace the text. Moving relatively, the line end after
    // "first" only goes down to the terminal's row 11, although the console believes it is on the
    // bottom row.
    out.console.printText("first", PrintSeparator::LineEnd);
    out.console.printText("second", PrintSeparator::LineEnd);
    EXPECT_EQ(out.vt.rowText(9), ">   first");
    EXPECT_EQ(out.vt.rowText(10), "second");
    EXPECT_EQ(out.vt.scrolledOff().size(), 0u);
}

TEST(ScreenTargetTest, LayoutIsEightyColumnsOnAWiderTerminal) {
    ScreenConsole out({1, 0}, 30, 120);
    out.console.writeText(std::string(85, 'x'));
    EXPECT_EQ(out.vt.rowText(0), std::string(80, 'x'));
    EXPECT_EQ(out.vt.rowText(1), std::string(5, 'x'));
    out.console.newLine();
    out.console.printText("Info for ", PrintSeparator::Comma);
    // Straight after the nine characters of the item before, the name would end within 80 columns
    // (9 + 67 = 76); the gap made by the comma pushes it to the next row.
    out.console.printText(std::string(67, 'n'), PrintSeparator::LineEnd);
    EXPECT_EQ(out.vt.rowText(2), "Info for");
    EXPECT_EQ(out.vt.rowText(3), std::string(67, 'n'));
}

TEST(ScreenTargetTest, CursorOperationsForTheAnswerEditor) {
    ScreenConsole out({1, 0}, 25, 80, /*redirected=*/true);
    out.console.setCursor(3, 5);
    out.expectCursor({3, 5});
    out.console.showGlyph(27);
    // Replaces the glyph before it in the same cell, because showGlyph does not move the cursor.
    // At column 79 it does not make the line full either.
    out.console.showGlyph(13);  // shows its glyph, no line end
    EXPECT_EQ(out.vt.cell(2, 5), U'\u266A');
    out.expectCursor({3, 5}, "showGlyph leaves the cursor");
    out.console.setCursor(3, 79);
    out.console.showGlyph('z');
    EXPECT_EQ(out.vt.cell(2, 79), U'z');
    out.expectCursor({3, 79});
    out.console.setCursor(99, -4);
    out.expectCursor({25, 0}, "a place beyond the screen is taken as the nearest");
    out.console.screenNewLine();
    EXPECT_EQ(out.vt.scrolledOff().size(), 1u);
    out.console.homeCursor();
    out.expectCursor({1, 0});
    EXPECT_EQ(out.stream.bytes(), "") << "screen operations never reach the redirected output";

    // The column of a redirected console is the stream's, the screen's cursor stays its own.
    out.console.writeText("abc");
    EXPECT_EQ(out.console.column(), 3);
    out.expectCursor({1, 0});
}

TEST(ScreenTargetTest, CursorIsHiddenWhileWritingAndShownInTheEditorsShape) {
    ScreenConsole out;
    EXPECT_TRUE(out.vt.cursorVisible());
    out.console.printText("", PrintSeparator::Semicolon);
    EXPECT_TRUE(out.vt.cursorVisible()) << "nothing written, nothing sent";
    out.console.printText("first", PrintSeparator::Semicolon);
    EXPECT_FALSE(out.vt.cursorVisible()) << "the first writing hides the terminal's cursor";
    out.console.setCursorShape(CursorShape::Underline);
    EXPECT_TRUE(out.vt.cursorVisible());
    EXPECT_EQ(out.vt.cursorShape(), VtScreen::CursorShape::Underline);
    EXPECT_FALSE(out.vt.cursorBlinking());

    // Emptied so that raw holds the next operation alone: it must begin with the hide sequence and
    // end with the show sequence, each six bytes long.
    out.sink.raw.clear();
    out.console.printText("text", PrintSeparator::Semicolon);
    EXPECT_EQ(out.sink.raw.substr(0, 6), "\x1b[?25l");
    EXPECT_EQ(out.sink.raw.substr(out.sink.raw.size() - 6), "\x1b[?25h");
    EXPECT_TRUE(out.vt.cursorVisible());

    out.console.setCursorShape(CursorShape::Block);
    EXPECT_EQ(out.vt.cursorShape(), VtScreen::CursorShape::Block);
    EXPECT_TRUE(out.vt.cursorVisible());
    out.console.setCursorShape(CursorShape::Hidden);
    EXPECT_FALSE(out.vt.cursorVisible());
    out.sink.raw.clear();
    out.console.printText("more", PrintSeparator::Semicolon);
    // While the shape is Hidden the closing show sequence must be left out, or printing would
    // bring the cursor back.
    EXPECT_EQ(out.sink.raw.find("\x1b[?25h"), std::string::npos);
    EXPECT_FALSE(out.vt.cursorVisible());
}

TEST(ScreenTargetTest, NoByteOfATextReachesTheTerminalAsAControlCode) {
    ScreenConsole out;
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    out.sink.raw.clear();
    out.console.printText(every, PrintSeparator::Semicolon);
    // Only the console's own sequences carry control bytes: ESC [ ... and CR LF, BEL.
    std::string stripped;
    const std::string& raw = out.sink.raw;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b') {
            ASSERT_EQ(raw[i + 1], '[');
            // Skips ESC and [, then the parameters up to the final byte between @ and ~, which the
            // outer loop's own step passes.
            i += 2;
            while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
            continue;
        }
        stripped += raw[i];
    }
    for (char c : stripped) {
        // Where char is signed, UTF-8 bytes from 128 up would be negative and fail the check
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 32 || byte == '\r' || byte == '\n' || byte == '\a') << int(byte);
    }
    // Bytes 1, 2 and 3 follow each other in the text, so finding their glyphs together shows that
    // they were converted and not dropped.
    EXPECT_NE(stripped.find(utf8Of(U"\u263A\u263B\u2665")), std::string::npos);
}

TEST(ScreenTargetTest, EachOperationIsOneWrite) {
    ScreenConsole out;
    out.console.printText("Info for ", PrintSeparator::Comma);
    out.console.printText(std::string(100, 'n'), PrintSeparator::LineEnd);
    out.console.writeText("a\tb\x1c\x1d\r\n");
    out.console.setCursor(4, 4);
    // Four calls, four writes: neither the wrapped item nor the text mixing a tab, cursor moves
    // and line ends is split, and building the console writes nothing.
    EXPECT_EQ(out.sink.writes, 4);
}

}  // namespace
}  // namespace s2draw::test
