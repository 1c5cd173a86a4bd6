// The answer's echo as a terminal shows it: keys from a scripted keyboard, the screen through
// libvterm.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <deque>

#include "console/ConsoleOut.h"
#include "console/LineInput.h"
#include "console/RedirectedKeys.h"
#include "console/TerminalKeys.h"
#include "platform/Signals.h"
#include "base/FatalError.h"
#include "support/ByteCapture.h"
#include "support/VtScreen.h"

namespace s2draw::test {

namespace {

// Thrown by the keyboard once its keys are used up: the screen stays as it was while the editor
// waited for the next key.
struct KeyboardIdle {};

// A terminal whose keyboard plays back `typed`.
struct Typing {
    explicit Typing(ByteView typed, bool outputRedirected = false, CursorPos start = {1, 0},
                    int rows = 25)
        : pending(typed.begin(), typed.end()),
          vt(rows, 80),
          sink(vt),
          keys(TerminalKeys::Keyboard{
              [this](int timeoutMs) -> Terminal::ReadResult {
                  if (pending.empty()) {
                      if (timeoutMs >= 0) return {Terminal::ReadStatus::Timeout};
                      if (closesAtEnd) return {Terminal::ReadStatus::Closed};
                      throw KeyboardIdle{};
                  }
                  const auto byte = static_cast<unsigned char>(pending.front());
                  pending.pop_front();
                  return {Terminal::ReadStatus::Byte, byte};
              },
              [this] {
                  pending.clear();
                  ++discards;
              }}),
          console(setup(outputRedirected, start)),
          fatal(console),
          input(console, fatal, keys) {
        // The terminal's cursor stands where the console believes it does.
        vt.feed("\x1b[" + std::to_string(start.row) + ";" + std::to_string(start.column + 1) + "H");
    }

    ConsoleOut::Setup setup(bool outputRedirected, CursorPos start) {
        ConsoleOut::Setup s;
        s.redirected = outputRedirected;
        s.stream = &stream;
        s.screen = &sink;
        s.screenRows = vt.rows();
        s.start = start;
        return s;
    }

    // Asks for a text and gives back how the run ended, if it did.
    std::optional<RunEnd> ask(ByteView prompt) {
        try {
            answer = input.askText(prompt);
        } catch (const RunEnd& end) {
            return end;
        } catch (const KeyboardIdle&) {
        }
        return std::nullopt;
    }

    std::deque<char> pending;
    bool closesAtEnd = false;
    int discards = 0;
    VtScreen vt;
    VtScreenSink sink;
    ByteCapture stream;
    TerminalKeys keys;
    ConsoleOut console;
    FatalError fatal;
    LineInput input;
    Bytes answer;
};

TEST(AnswerEditorScreen, EchoesAndEndsTheLine) {
    Typing t("demo.s2d\r");
    EXPECT_FALSE(t.ask("Input file :"));
    EXPECT_EQ(t.answer, "demo.s2d");
    EXPECT_EQ(t.vt.rowText(0), "Input file :demo.s2d");
    EXPECT_EQ(t.vt.cursor(), (VtPos{1, 0}));
    EXPECT_FALSE(t.vt.cursorVisible());
    EXPECT_EQ(t.console.cursor(), (CursorPos{2, 0}));
    EXPECT_EQ(t.stream.bytes(), "");
}

TEST(AnswerEditorScreen, RedrawsFromTheFirstChange) {
    struct Case {
        const char* name;
        const char* typed;  // without the Enter, so the run ends with the keyboard
        const char* row;
        int cursorColumn;
    };
    const Case cases[] = {
        {"backspace blanks the freed cell", "abcdef\x08\x08", "P:abcd", 6},
        {"delete at the start", "abcdef\x0b\x08", "P:bcdef", 2},
        {"ctrl+end", "abcdef\x0b\x1c\x05", "P:a", 3},
        {"esc clears", "abcdef\x1b", "P:", 2},
        {"insert shifts the rest", "abc\x0b\x12xy", "P:xyabc", 4},
        {"overwrite", "abc\x0b" "x", "P:xbc", 3},
        {"tab", "a\x09" "b", "P:a       b", 11},
        {"control codes show as glyphs", "\x01\x04\x1b[127;5u", "P:\u263a\u2666\u2302", 5},
        {"left keeps the text", "abc\x1d\x1d", "P:abc", 3},
    };
    for (const auto& c : cases) {
        Typing t(c.typed);
        t.ask("P:");
        EXPECT_EQ(t.vt.rowText(0), c.row) << c.name;
        EXPECT_EQ(t.vt.cursor(), (VtPos{0, c.cursorColumn})) << c.name;
        EXPECT_EQ(t.vt.rowText(1), "") << c.name;
    }
}

// A redraw is one write to the terminal, between hiding the cursor and showing it again, however
// much of the answer it covers.
TEST(AnswerEditorScreen, RedrawIsOneWrite) {
    const Bytes keys = Bytes(200, 'x') + "\x0b\x12";
    Typing without(keys);
    without.ask("P:");
    Typing with(keys + "y");  // the same, and one more key that moves 200 glyphs
    with.ask("P:");
    EXPECT_EQ(with.vt.rowText(0), "P:y" + Bytes(77, 'x'));
    EXPECT_LE(with.sink.writes - without.sink.writes, 3);
}

TEST(AnswerEditorScreen, CursorShapeFollowsTheMode) {
    Typing overwrite("ab");
    overwrite.ask("P:");
    EXPECT_TRUE(overwrite.vt.cursorVisible());
    EXPECT_EQ(overwrite.vt.cursorShape(), VtScreen::CursorShape::Underline);

    Typing insert("ab\x12");
    insert.ask("P:");
    EXPECT_TRUE(insert.vt.cursorVisible());
    EXPECT_EQ(insert.vt.cursorShape(), VtScreen::CursorShape::Block);

    Typing back("ab\x12\x1d");  // a cursor move ends insert mode
    back.ask("P:");
    EXPECT_EQ(back.vt.cursorShape(), VtScreen::CursorShape::Underline);
}

TEST(AnswerEditorScreen, ClosedTerminalEndsTheRunAfterTheEcho) {
    Typing t("abc\x1d");
    t.closesAtEnd = true;
    const std::optional<RunEnd> end = t.ask("P:");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->errorNumber, 62);
    EXPECT_EQ(t.vt.rowText(0), "P:abc");
    EXPECT_EQ(t.vt.rowText(1).substr(0, 22), "Input past end of file");
    EXPECT_FALSE(t.vt.cursorVisible());
}

TEST(AnswerEditorScreen, WrapsOverRowEndsAndMovesBack) {
    const Bytes prompt(75, '>');
    Typing t("0123456789\x1d\x1d\x1d\x1d\x1d\x1d");
    t.ask(prompt);
    EXPECT_EQ(t.vt.rowText(0), prompt + "01234");
    EXPECT_EQ(t.vt.rowText(1), "56789");
    EXPECT_EQ(t.vt.cursor(), (VtPos{0, 79}));

    // Deleting across the row end pulls the second row's text back and blanks what is left.
    Typing d("0123456789\x0b\x08\x08\x08\x08\x08\x08");
    d.ask(prompt);
    EXPECT_EQ(d.vt.rowText(0), prompt + "6789");
    EXPECT_EQ(d.vt.rowText(1), "");
}

TEST(AnswerEditorScreen, AnswerAfterAFullRowStartsOnTheNext) {
    const Bytes prompt(80, '>');
    Typing t("ab\r");
    EXPECT_FALSE(t.ask(prompt));
    EXPECT_EQ(t.vt.rowText(0), prompt);
    EXPECT_EQ(t.vt.rowText(1), "ab");
    EXPECT_EQ(t.console.cursor(), (CursorPos{3, 0}));

    // An empty answer there: one line end, no empty row.
    Typing empty("\r");
    EXPECT_FALSE(empty.ask(prompt));
    EXPECT_EQ(empty.console.cursor(), (CursorPos{2, 0}));

    // An answer that fills its row exactly: the line end moves down one row only.
    Typing full(Bytes(78, 'x') + "\r");
    EXPECT_FALSE(full.ask("P:"));
    EXPECT_EQ(full.console.cursor(), (CursorPos{2, 0}));
}

TEST(AnswerEditorScreen, ScrollsAtTheBottom) {
    Typing t(Bytes(100, 'x') + "\r", false, {25, 0});
    EXPECT_FALSE(t.ask("P:"));
    EXPECT_EQ(t.vt.rowText(22), "P:" + Bytes(78, 'x'));
    EXPECT_EQ(t.vt.rowText(23), Bytes(22, 'x'));
    EXPECT_EQ(t.vt.rowText(24), "");
    EXPECT_EQ(t.console.cursor(), (CursorPos{25, 0}));
}

TEST(AnswerEditorScreen, AnswerTallerThanTheScreen) {
    // Three rows show 240 cells: the prompt's row and the answer's start have scrolled off. An
    // edit up there leaves the rows still shown as they were.
    Typing t(Bytes(200, 'x') + Bytes(55, 'y') + "\x0b" "A", false, {3, 0}, 3);
    t.ask("P:");
    EXPECT_EQ(t.vt.rowText(0), Bytes(80, 'x'));
    EXPECT_EQ(t.vt.rowText(1), Bytes(42, 'x') + Bytes(38, 'y'));
    EXPECT_EQ(t.vt.rowText(2), Bytes(17, 'y'));
}

TEST(AnswerEditorScreen, RefusedKeysRingTheBell) {
    Typing t("ab\x07\x1b[A\x1b[1;2P\x1bOP\r");  // ^G, Up, Shift+F1; F1 alone is ignored
    EXPECT_FALSE(t.ask("P:"));
    EXPECT_EQ(t.answer, "ab");
    EXPECT_EQ(t.vt.bells(), 3);
}

TEST(AnswerEditorScreen, BreakWritesAtTheEndOfTheAnswer) {
    Typing t("abcdef\x0b\x03" "typed ahead\r");
    const std::optional<RunEnd> end = t.ask("P:");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, EndKind::Break);
    EXPECT_EQ(t.vt.rowText(0), "P:abcdef*Break*");
    EXPECT_TRUE(t.pending.empty());
    EXPECT_GE(t.discards, 1);
    EXPECT_FALSE(t.vt.cursorVisible());
}

TEST(AnswerEditorScreen, RefusalAsksAgainWithAnEmptyLineInOverwriteMode) {
    Typing t("a,b\x12\rxy\x0b" "z\r");
    EXPECT_FALSE(t.ask("T:"));
    EXPECT_EQ(t.answer, "zy");
    EXPECT_EQ(t.vt.rowText(0), "T:a,b");
    EXPECT_EQ(t.vt.rowText(1), "");
    EXPECT_EQ(t.vt.rowText(2), "Redo from start");
    EXPECT_EQ(t.vt.rowText(3), "T:zy");
    EXPECT_EQ(t.console.cursor(), (CursorPos{5, 0}));
}

TEST(AnswerEditorScreen, RedirectedOutputGetsTheAnswerAndTheScreenTheEcho) {
    Typing t("ab\x08" "c\r", true);
    EXPECT_FALSE(t.ask("T:"));
    EXPECT_EQ(t.stream.bytes(), "T:ac\r\n");
    EXPECT_EQ(t.vt.rowText(0), "ac");
    EXPECT_EQ(t.vt.cursor(), (VtPos{1, 0}));
}

TEST(AnswerEditorScreen, RedirectedInputIsShownAsIfTyped) {
    VtScreen vt;
    VtScreenSink sink(vt);
    ByteView bytes("abc\x08\x0b\x12X\r\n");
    std::size_t next = 0;
    RedirectedKeys keys([&]() -> StandardInput::Result {
        if (next >= bytes.size()) return {StandardInput::Status::End};
        return {StandardInput::Status::Byte, byteAt(bytes, next++)};
    });
    ConsoleOut::Setup setup;
    setup.screen = &sink;
    ConsoleOut console(setup);
    FatalError fatal(console);
    LineInput input(console, fatal, keys);
    EXPECT_EQ(input.askText("T:"), "Xab");
    EXPECT_EQ(vt.rowText(0), "T:Xab");
    EXPECT_EQ(vt.cursor(), (VtPos{1, 0}));
}

// A signal that interrupts the wait for a key ends the run there, as every other wait does.
TEST(AnswerEditorSignalDeathTest, InterruptedWaitLooksAtSignals) {
    EXPECT_EXIT(
        {
            class Interrupted final : public KeySource {
            public:
                Result nextKey() override {
                    if (calls++ == 1) std::raise(SIGTERM);  // the first wakeup finds no signal
                    return {calls > 3 ? Status::End : Status::Interrupted};
                }
                void discardTypedAhead() override {}
                bool fromTerminal() const override { return true; }
                int calls = 0;
            };
            installSignalHandlers();
            ByteCapture screen;
            ConsoleOut::Setup setup;
            setup.screen = &screen;
            ConsoleOut console(setup);
            FatalError fatal(console);
            Interrupted keys;
            AnswerEditor editor(console, fatal, keys);
            try {
                editor.readAnswer();
            } catch (const RunEnd& end) {
                std::exit(end.kind == EndKind::Signal && end.signalNumber == SIGTERM && keys.calls == 2 ? 3 : 4);
            }
            std::exit(5);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace

}  // namespace s2draw::test
