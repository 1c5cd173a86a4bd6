#pragma once
// Folder console/: the dialogue's console: text output, the answer editor, line input and the keys.
// It uses base/ and platform/.
// The output side of the console: items printed in 80-column lines with 14-column print zones,
// single-precision numbers in their seven-digit text, and the shared cursor and column.
//
// The dialogue's text goes to one of two targets, chosen once at start:
//  - the screen target (standard output is a terminal): characters appear at the cursor of the
//    text screen; the control codes 7, 9, 10, 11, 12, 13 and 28-31 act, every other byte shows as
//    its code page 437 glyph (sent to the terminal as UTF-8) and never acts on the terminal;
//  - the stream target (standard output redirected): bytes as they are, 13 and 10 each as 13 10.
// The screen is kept either way: with standard output redirected, the cursor operations below
// (the answer editor's echo of what is being typed, the cursor's shape) still act on the terminal
// that the session found (the controlling one), and on nothing when there is none.
//
// Each operation gathers its output and writes it with one call, after the before-output hook
// (the numbered files' held bytes written first, so that a failure is reported before the output
// that follows it). See ScreenTarget.h for the sequences that the screen target sends.
#include <cstdint>
#include <functional>

#include "console/NumberText.h"
#include "console/ScreenTarget.h"
#include "base/Bytes.h"
#include "base/ReportSink.h"
#include "platform/ByteSink.h"

namespace s2draw {

enum class PrintSeparator { Semicolon, Comma, LineEnd };

// A place on the text screen: row 1 ... rows() from the top, column 0 ... 80 (80 is "line full").
struct CursorPos {
    int row = 1;
    int column = 0;
    bool operator==(const CursorPos&) const = default;
};

// The answer editor's cursor: hidden while anything else is written.
enum class CursorShape { Hidden, Underline, Block };  // the two shown ones are steady

class ConsoleOut final : public ReportSink {
public:
    static constexpr int ZoneWidth = 14;

    struct Setup {
        bool redirected = false;      // standard output is not a terminal: the stream target
        ByteSink* stream = nullptr;   // standard output, written by the stream target
        ByteSink* screen = nullptr;   // the terminal screen; null when there is none at all
        int screenRows = 25;          // rows of the print region (the whole terminal height)
        CursorPos start{};            // where the terminal's cursor stood at program start

        // The stream target into stream, with no screen: what tests and benchmarks capture.
        static Setup redirectedTo(ByteSink& stream) {
            Setup setup;
            setup.redirected = true;
            setup.stream = &stream;
            return setup;
        }
    };
    explicit ConsoleOut(const Setup& setup);

    // One item: the fit test (an item that does not fit the rest of the line starts on the next
    // one), its bytes, then the separator.
    void printText(ByteView text, PrintSeparator separator);
    // formatSingle of the value and one blank, as one item.
    void printNumber(float value, PrintSeparator separator);
    // Through the active target's character rules, with no fit test.
    void putChar(unsigned char byte);
    void writeText(ByteView text) override;
    void newLine() override;
    // The active target's column: the screen's cursor column, or the bytes since the stream's
    // last line end.
    int column() const;

    // The screen target's cursor. These act on the screen whether or not output is redirected.
    CursorPos cursor() const;
    // Row 1 ... screenRows(), column 0 ... 79; a place beyond them is taken as the nearest one.
    void setCursor(int row, int column);
    void homeCursor();
    void showGlyph(unsigned char byte);
    void screenNewLine();
    void setCursorShape(CursorShape shape);

    bool redirected() const { return redirected_; }

    // Runs before each write of gathered output; when it throws (a report ends the run), what
    // was gathered is dropped unwritten, so that the report comes first.
    void setBeforeOutput(std::function<void()> hook) { beforeOutput_ = std::move(hook); }
    int screenRows() const { return screenRows_; }

    // While a Hold lives, output is gathered instead of written; the last one to go writes it all
    // at once, so that an update made of many operations (the answer editor's redraw) reaches the
    // terminal in one write. setCursorShape writes what is held first, then its sequence.
    class Hold {
    public:
        explicit Hold(ConsoleOut& console) : console_(console) { ++console_.holds_; }
        ~Hold() {
            if (--console_.holds_ == 0) console_.flush();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ConsoleOut& console_;
    };

private:
    void put(unsigned char byte);
    void printItem(ByteView item, PrintSeparator separator);
    void streamPut(unsigned char byte);
    void flush();     // writes what was gathered, unless a Hold lives
    void flushNow();

    bool redirected_;
    ByteSink* stream_;
    ByteSink* screen_;
    int screenRows_;
    ScreenTarget screenTarget_;
    int streamColumn_ = 0;
    Bytes streamOut_;  // gathered for one write, like the screen target's output
    int holds_ = 0;    // Holds alive
    std::function<void()> beforeOutput_;
};

}  // namespace s2draw
