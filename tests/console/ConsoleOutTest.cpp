// The print layout, seen through the stream target where every byte is visible: the fit test,
// the separators, the print zones and the line ends.
#include <gtest/gtest.h>

#include <string>

#include "console/ConsoleOut.h"
#include "support/ByteCapture.h"

namespace s2draw::test {
namespace {

// The captures are declared before the console because members are initialized in that order and
// the console is given their addresses; they also outlive it on destruction.
struct StreamConsole {
    ByteCapture stream;
    ByteCapture screen;
    // The lambda sets three fields and leaves the others of Setup at their defaults.
    ConsoleOut console{[this] {
        ConsoleOut::Setup setup;
        setup.redirected = true;
        setup.stream = &stream;
        setup.screen = &screen;
        return setup;
    }()};
};

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Zones are 14 columns wide and the last one starts at 56. A comma at column 1 writes 13 blanks to
// reach 14; one at 14 is already on a zone start and still moves on, to 28. From 56 on no zone is
// left, so the comma ends the line and the column returns to 0.
TEST(LayoutTest, CommaMovesToTheNextZoneOrEndsTheLine) {
    struct Case {
        int column;  // where the comma is applied
        std::string after;
        int columnAfter;
    };
    for (const Case& c : {Case{0, blanks(14), 14}, Case{1, blanks(13), 14}, Case{13, blanks(1), 14},
                          Case{14, blanks(14), 28}, Case{41, blanks(1), 42},
                          Case{42, blanks(14), 56}, Case{55, blanks(1), 56}, Case{56, "\r\n", 0},
                          Case{69, "\r\n", 0}, Case{70, "\r\n", 0}, Case{79, "\r\n", 0}}) {
        StreamConsole out;
        // Printed on a fresh console, the item's length is the column where its comma takes
        // effect; column 0 uses an empty item.
        const std::string item(static_cast<std::size_t>(c.column), 'x');
        out.console.printText(item, PrintSeparator::Comma);
        EXPECT_EQ(out.stream.bytes(), item + c.after) << "comma at column " << c.column;
        EXPECT_EQ(out.console.column(), c.columnAfter) << "comma at column " << c.column;
    }
}

// The blank after a number counts in the fit test: " 52 " at column 76 ends exactly at 80 and
// stays, while at 77 it would need 81 and moves down.
TEST(LayoutTest, ItemThatDoesNotFitStartsOnTheNextLine) {
    struct Case {
        int column;
        float number;  // its item takes formatSingle's text and one blank
        bool fits;
    };
    // " 123 " takes 5 columns, " 52 " takes 4.
    for (const Case& c : {Case{76, 52.0f, true}, Case{77, 52.0f, false}, Case{75, 123.0f, true},
                          Case{76, 123.0f, false}, Case{0, 1.677722e7f, true}}) {
        StreamConsole out;
        const std::string lead(static_cast<std::size_t>(c.column), 'x');
        // The semicolon adds nothing, so the number is tried right at the wanted column.
        out.console.printText(lead, PrintSeparator::Semicolon);
        out.console.printNumber(c.number, PrintSeparator::Semicolon);
        // The expected text comes from formatSingle itself, so this test checks where the number
        // goes and not how it is formatted.
        const std::string item = formatSingle(c.number) + " ";
        EXPECT_EQ(out.stream.bytes(), lead + (c.fits ? "" : "\r\n") + item) << c.column;
    }
}

// "Info for " takes 9 columns and the comma moves to 14, which leaves 80 - 14 = 66. A name of 67
// bytes is put on the next line, and so is one of 100, which would not fit there either.
TEST(LayoutTest, NameAfterInfoForStaysOnItsLineUpTo66Bytes) {
    for (const std::size_t length : {1u, 66u, 67u, 100u}) {
        StreamConsole out;
        const std::string name(length, 'n');
        out.console.printText("Info for ", PrintSeparator::Comma);
        out.console.printText(name, PrintSeparator::LineEnd);
        const std::string expected = "Info for " + blanks(5) + (length <= 66 ? "" : "\r\n") + name + "\r\n";
        EXPECT_EQ(out.stream.bytes(), expected) << length;
        EXPECT_EQ(out.console.column(), 0);
    }
}

TEST(LayoutTest, LineEndsAndEmptyItems) {
    // One console serves all the calls, so each starts at the column the one before left behind.
    StreamConsole out;
    out.console.printText("", PrintSeparator::LineEnd);
    out.console.printText("Tile Map at ", PrintSeparator::Semicolon);
    out.console.printNumber(52.0f, PrintSeparator::LineEnd);
    out.console.printText("", PrintSeparator::Semicolon);
    // Starting at column 0, 80 bytes fill the line exactly. They need no line end before them, and
    // the separator adds a single one after them, so no empty line appears.
    out.console.printText(std::string(80, 'a'), PrintSeparator::LineEnd);  // ends in column 79
    out.console.printText("", PrintSeparator::Comma);
    EXPECT_EQ(out.stream.bytes(),
              "\r\nTile Map at  52 \r\n" + std::string(80, 'a') + "\r\n" + blanks(14));
}

TEST(LayoutTest, ItemLongerThanALineStaysOnOneStreamLine) {
    StreamConsole out;
    out.console.printText("abc", PrintSeparator::Semicolon);
    // From column 3 the 100 bytes do not fit, so a line end comes first; after it the item is
    // written unbroken, since moving it again would gain nothing.
    out.console.printText(std::string(100, 'x'), PrintSeparator::Semicolon);
    EXPECT_EQ(out.stream.bytes(), "abc\r\n" + std::string(100, 'x'));
    // The column may pass 80 on the stream, and that is what makes the next item start a new line.
    EXPECT_EQ(out.console.column(), 100);
    out.console.printText("y", PrintSeparator::Semicolon);  // beyond the line: does not fit
    EXPECT_EQ(out.stream.bytes(), "abc\r\n" + std::string(100, 'x') + "\r\ny");
}

TEST(LayoutTest, ProgressDotsStayOnOneLine) {
    StreamConsole out;
    // Each dot is a separate item with its own fit test; 64 of them stay within the 80 columns.
    for (int i = 0; i < 64; ++i) out.console.printText(".", PrintSeparator::Semicolon);
    out.console.printText("", PrintSeparator::LineEnd);
    EXPECT_EQ(out.stream.bytes(), std::string(64, '.') + "\r\n");
}

TEST(StreamTargetTest, BytesGoOutAsTheyAreWithLineEndsAsPairs) {
    StreamConsole out;
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    out.console.writeText(every);
    std::string expected;
    for (int byte = 0; byte < 256; ++byte) {
        // A lone CR and a lone LF each become a full pair; the other 254 values pass through
        // unchanged, control bytes included.
        expected += byte == 10 || byte == 13 ? std::string("\r\n") : std::string(1, static_cast<char>(byte));
    }
    EXPECT_EQ(out.stream.bytes(), expected);
    // Byte 13 is the last one to reset the column, and the 242 bytes from 14 to 255 then count one
    // each.
    EXPECT_EQ(out.console.column(), 255 - 13);
    EXPECT_EQ(out.screen.bytes(), "") << "nothing reaches the screen while output is redirected";
}

TEST(StreamTargetTest, ColumnCounting) {
    struct Case {
        std::string text;
        int column;
    };
    // CR, LF and bytes 11 and 12 set the column to 0. Tab, ESC, bell and backspace count as one
    // column like a letter, so 'a' with three of them gives 4. 90 letters give 90, because
    // writeText does not wrap.
    for (const Case& c : {Case{"abc", 3}, Case{"ab\rc", 1}, Case{"ab\nc", 1}, Case{"ab\x0b", 0},
                          Case{"ab\x0c", 0}, Case{"a\tb", 3}, Case{"a\x1b\a\x08", 4},
                          Case{std::string(90, 'z'), 90}}) {
        StreamConsole out;
        out.console.writeText(c.text);
        EXPECT_EQ(out.console.column(), c.column) << c.text;
    }
}

TEST(StreamTargetTest, EachOperationIsOneWrite) {
    StreamConsole out;
    out.console.printText("Info for ", PrintSeparator::Comma);
    // From column 14, 70 bytes would reach 84, so this call writes a line end, the name and
    // another line end, and these must still go out together as one write.
    out.console.printText(std::string(70, 'n'), PrintSeparator::LineEnd);
    out.console.printNumber(1.5f, PrintSeparator::LineEnd);
    out.console.writeText("Redo from start");
    EXPECT_EQ(out.stream.writes(), 4);
    out.console.printText("", PrintSeparator::Semicolon);
    EXPECT_EQ(out.stream.writes(), 4) << "an operation that writes nothing makes no call";
}

}  // namespace
}  // namespace s2draw::test
