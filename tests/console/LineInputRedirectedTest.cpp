// Questions answered from a redirected standard input with standard output redirected too: what
// the stream receives, the values accepted, and how the run ends when the input runs out.
#include <gtest/gtest.h>

#include <source_location>

#include "console/ConsoleOut.h"
#include "console/LineInput.h"
#include "console/RedirectedKeys.h"
#include "base/FatalError.h"

namespace s2draw::test {

namespace {

// Joins the writes into one string, so tests compare the bytes and not how they were split among
// calls.
class Capture final : public ByteSink {
public:
    void write(std::string_view bytes) override { text += bytes; }
    Bytes text;
};

// The console and a LineInput reading `input` as a redirected standard input.
struct Redirected {
    // The reader lambda keeps `this`, so the object must stay where it was built. Members are
    // built in the order they are declared, so bytes, next, stream and screen are ready before
    // keys and console use them.
    explicit Redirected(ByteView typed, bool outputRedirected = true)
        : bytes(typed),
          keys([this]() -> StandardInput::Result {
              if (next >= bytes.size()) return {StandardInput::Status::End};
              return {StandardInput::Status::Byte, byteAt(bytes, next++)};
          }),
          console(setup(outputRedirected)),
          fatal(console),
          input(console, fatal, keys) {}

    ConsoleOut::Setup setup(bool outputRedirected) {
        ConsoleOut::Setup s;
        s.redirected = outputRedirected;
        s.stream = &stream;
        s.screen = &screen;
        return s;
    }

    Bytes bytes;
    std::size_t next = 0;
    Capture stream;
    Capture screen;
    RedirectedKeys keys;
    ConsoleOut console;
    FatalError fatal;
    LineInput input;
};

// Returns the RunEnd that `run` throws. gtest's fatal checks need a void function, so a normal
// return is recorded as a failure and gives back a default RunEnd.
RunEnd endOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const RunEnd& end) {
        return end;
    }
    ADD_FAILURE() << "the run did not end";
    return {};
}

TEST(LineInputRedirected, WritesPromptAnswerAndLineEnd) {
    Redirected r("demo.s2d\r\n  out file  \r\n1\r\n0\r\n");
    EXPECT_EQ(r.input.askText("Input file :"), "demo.s2d");
    // The blanks around the answer are dropped from the value but kept in the echo.
    EXPECT_EQ(r.input.askText("Output file (plase add .RAW):"), "out file");
    EXPECT_EQ(r.input.askSingle("Preview (1 = on, 0 = off) :"), 1.0f);
    EXPECT_EQ(r.input.askSingle(""), 0.0f);
    EXPECT_EQ(r.stream.text,
              "Input file :demo.s2d\r\n"
              "Output file (plase add .RAW):  out file  \r\n"
              "Preview (1 = on, 0 = off) :1\r\n"
              "0\r\n");
    EXPECT_EQ(r.console.column(), 0);
}

TEST(LineInputRedirected, RefusesAndAsksAgainFromTheNextLine) {
    struct Case {
        const char* input;
        float value;
        const char* output;
    };
    // 1E39 lies above the largest float, about 3.4E38, so Overflow precedes the request to redo.
    // The last case is refused twice, for the comma and for the x, before .5 is taken.
    const Case cases[] = {
        {"abc\r\n1\r\n", 1, "P:abc\r\n\r\nRedo from start\r\nP:1\r\n"},
        {"1E39\r\n2\r\n", 2, "P:1E39\r\n\r\nOverflow\r\nRedo from start\r\nP:2\r\n"},
        {"1.5%\n3\n", 3, "P:1.5%\r\n\r\nType mismatch\r\nRedo from start\r\nP:3\r\n"},
        {"1,5\rx\r.5\r", 0.5f,
         "P:1,5\r\n\r\nRedo from start\r\nP:x\r\n\r\nRedo from start\r\nP:.5\r\n"},
    };
    for (const auto& c : cases) {
        Redirected r(c.input);
        EXPECT_EQ(r.input.askSingle("P:"), c.value) << c.input;
        EXPECT_EQ(r.stream.text, c.output) << c.input;
    }
    // A bare comma refuses a text answer too. Inside quotes it belongs to the answer; the quotes
    // are echoed but not returned.
    Redirected text("a,b\r\n\"a,b\"\r\n");
    EXPECT_EQ(text.input.askText("T:"), "a,b");
    EXPECT_EQ(text.stream.text, "T:a,b\r\n\r\nRedo from start\r\nT:\"a,b\"\r\n");
}

// Byte 10 ends an answer, except right after the 13 that ended the one before, so the three
// kinds of text file give the same answers.
TEST(LineInputRedirected, LineEndsOfEveryKindGiveTheSameAnswers) {
    const char* inputs[] = {
        "demo.s2d\r\nout.raw\r\n\r\n1\r\n",
        "demo.s2d\nout.raw\n\n1\n",
        "demo.s2d\rout.raw\r\r1\r",
    };
    for (const char* input : inputs) {
        Redirected r(input);
        EXPECT_EQ(r.input.askText("A"), "demo.s2d");
        EXPECT_EQ(r.input.askText("B"), "out.raw");
        EXPECT_EQ(r.input.askSingle("C"), 0.0f);
        EXPECT_EQ(r.input.askSingle("D"), 1.0f);
    }
    // Only the line feed right after a carriage return joins it; every other one ends a line.
    Redirected r("a\r\r\nb\n\rc\r");
    // 13 ends `a`; the second 13 ends an empty line and takes the 10 with it; 10 ends `b`; the 13
    // after it ends another empty line; the last 13 ends `c`.
    EXPECT_EQ(r.input.askText(""), "a");
    EXPECT_EQ(r.input.askText(""), "");
    EXPECT_EQ(r.input.askText(""), "b");
    EXPECT_EQ(r.input.askText(""), "");
    EXPECT_EQ(r.input.askText(""), "c");
}

TEST(LineInputRedirected, BytesHaveTheirKeysEffects) {
    struct Case {
        const char* input;
        // Given separately because one input holds a byte 0, where a length taken from the pointer
        // would stop.
        std::size_t length;
        const char* answer;
    };
    // Byte 8 deletes the b, 9 fills with blanks up to column 8, and 27 and 21 empty the line. 11
    // goes to its start and 18 makes X push abc along. Splitting a literal keeps a following b, c
    // or d out of the hex escape.
    const Case cases[] = {
        {"ab\x08" "c\r", 5, "ac"},
        {"a\x09" "b\r", 4, "a       b"},
        {"abc\x1b" "d\r", 6, "d"},
        {"abc\x15" "d\r", 6, "d"},
        {"abc\x0b\x12" "X\r", 7, "Xabc"},
        {"a\0b\r", 4, "a\xfe" "b"},  // byte 0 is typed as 254
        {"a\x7f\r", 3, "a\x7f"},
        {"a\x07\x14" "b\r", 5, "ab"},
    };
    for (const auto& c : cases) {
        Redirected r(ByteView(c.input, c.length));
        EXPECT_EQ(r.input.askText(""), c.answer);
    }
}

TEST(LineInputRedirected, RingsTheBellOnStandardOutput) {
    Redirected r(Bytes(256, 'x') + "\r");
    EXPECT_EQ(r.input.askText(""), Bytes(255, 'x'));
    // The 256th x is refused with the bell, which comes first because the answer is echoed only
    // once its line has ended.
    EXPECT_EQ(r.stream.text, "\x07" + Bytes(255, 'x') + "\r\n");
}

TEST(LineInputRedirected, EndOfInputDropsThePartialLine) {
    Redirected r("1\r\nabc");
    EXPECT_EQ(r.input.askSingle("P:"), 1.0f);
    const std::source_location here = std::source_location::current();
    const RunEnd end = endOf([&] { r.input.askText("T:", here); });
    EXPECT_EQ(end.kind, EndKind::Error);
    EXPECT_EQ(end.errorNumber, 62);
    // The unfinished abc is not echoed; a line end closes the prompt's line before the report.
    EXPECT_EQ(r.stream.text, "P:1\r\nT:\r\nInput past end of file in module KALMO    at address " +
                                 FatalError::location(here) + "\r\n");
}

TEST(LineInputRedirected, EndOfAnEmptyInput) {
    Redirected r("");
    EXPECT_EQ(endOf([&] { r.input.askSingle("P:"); }).errorNumber, 62);
}

TEST(LineInputRedirected, BreakStopsTheRun) {
    Redirected r("ab\x03" "cd\r");
    const RunEnd end = endOf([&] { r.input.askText("T:"); });
    EXPECT_EQ(end.kind, EndKind::Break);
    // ab came before the break but had not been echoed, so only the prompt precedes the mark.
    EXPECT_EQ(r.stream.text, "T:*Break*");
}

TEST(LineInputRedirected, NothingReachesTheScreenWhenBothEndsAreRedirected) {
    Redirected r("abc\x08\r");
    r.input.askText("T:");
    EXPECT_EQ(r.screen.text, "");
}

}  // namespace

}  // namespace s2draw::test
