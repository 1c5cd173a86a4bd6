#include "console/AnswerEditor.h"

#include <algorithm>
#include <exception>

#include "base/ErrorNumber.h"

namespace s2draw {

namespace {

constexpr int Width = LineWidth;

// The row (from 1) and column of a screen cell. On a very low screen the start of a long answer
// scrolls above row 1: its cells are negative and fall into rows 0, -1, ..., which are not drawn.
int rowOf(int cell) { return (cell >= 0 ? cell / Width : (cell - Width + 1) / Width) + 1; }
int columnOf(int cell) { return cell - (rowOf(cell) - 1) * Width; }

std::size_t firstDifference(ByteView before, ByteView after) {
    const auto [b, a] = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    return static_cast<std::size_t>(b - before.begin());
}

}  // namespace

AnswerEditor::AnswerEditor(ConsoleOut& console, FatalError& fatal, KeySource& keys)
    : console_(console), fatal_(fatal), keys_(keys),
      shown_(keys.fromTerminal() || !console.redirected()) {
    fatal_.setStep(EndStep::AbandonAnswer, [this] { hideCursor(); });
}

Bytes AnswerEditor::readAnswer(std::source_location where, ByteView prompt) {
    AnswerLine line;
    const CursorPos start = console_.cursor();
    startedLineFull_ = start.column >= Width;
    origin_ = (start.row - 1) * Width + start.column;
    placeAt(0);
    // Ctrl+C is the break only while an answer is read; elsewhere the keyboard gives SIGINT. An
    // answer left by the end of the run (a break) leaves it a key: the pause that follows takes
    // any key, Ctrl+C too.
    struct Answering {
        KeySource& keys;
        explicit Answering(KeySource& source) : keys(source) { keys.answering(true); }
        ~Answering() {
            if (std::uncaught_exceptions() == 0) keys.answering(false);
        }
    } answering(keys_);
    for (;;) {
        // Keys that wait already (a paste, a long redirected answer) do not hold a stop request up.
        fatal_.pollSignals();
        showCursor(line);
        const KeySource::Result next = keys_.nextKey();
        if (next.status == KeySource::Status::Interrupted) {
            fatal_.pollSignals();
            drawAgain(prompt, line);
            continue;
        }
        if (next.status == KeySource::Status::End) {
            // The line read so far is dropped; the report follows the echo, not inside it.
            hideCursor();
            placeForLineEnd(line.bytes().size());
            fatal_.raise(error::InputPastEndOfFile, where);
        }
        const Bytes before(line.bytes());
        switch (line.apply(next.key)) {
        case KeyEffect::Edited:
            redraw(before, line);
            break;
        case KeyEffect::Refused:
            console_.putChar(7);
            break;
        case KeyEffect::Ignored:
            break;
        case KeyEffect::Enter:
            finish(line.bytes());
            return Bytes(line.bytes());
        case KeyEffect::Break:
            keys_.discardTypedAhead();
            hideCursor();
            placeAt(line.bytes().size());
            fatal_.breakRun();
        }
    }
}

void AnswerEditor::redraw(ByteView before, const AnswerLine& line) {
    if (!shown_) return;
    const ByteView after = line.bytes();
    const std::size_t first = firstDifference(before, after);
    const bool changed = first < std::max(before.size(), after.size());
    if (changed) hideCursor();
    const ConsoleOut::Hold oneWrite(console_);
    if (changed) {
        for (std::size_t index = first; index < after.size(); ++index) {
            draw(index, byteAt(after, index));
        }
        for (std::size_t index = after.size(); index < before.size(); ++index) draw(index, ' ');
    }
    placeAt(line.cursor());
}

// Continued after a stop: the shell has written on the terminal meanwhile, and the cursor stands
// where it left it. The prompt's last row and the answer are drawn there again.
void AnswerEditor::drawAgain(ByteView prompt, const AnswerLine& line) {
    if (!shown_) return;
    hideCursor();
    {
        const ConsoleOut::Hold oneWrite(console_);
        const int promptStart = startedLineFull_ ? origin_ : std::max(origin_ - static_cast<int>(prompt.size()),
                                                                       origin_ - columnOf(origin_));
        for (int cell = promptStart; cell < origin_; ++cell) {
            const CursorPos place{rowOf(cell), columnOf(cell)};
            if (place.row < 1) continue;
            console_.setCursor(place.row, place.column);
            console_.showGlyph(byteAt(prompt, prompt.size() - static_cast<std::size_t>(origin_ - cell)));
        }
    }
    redraw(Bytes{}, line);
}

void AnswerEditor::draw(std::size_t index, unsigned char glyph) {
    const CursorPos place = screenPlace(index);
    if (place.row < 1) return;  // scrolled off the top of a very low screen
    console_.setCursor(place.row, place.column);
    console_.showGlyph(glyph);
}

void AnswerEditor::placeAt(std::size_t index) {
    if (!shown_) return;
    const CursorPos place = screenPlace(index);
    console_.setCursor(std::max(1, place.row), place.column);
}

// The screen place of the answer's byte `index`. A place below the print region scrolls the
// region up first, and the answer's origin moves up with it.
CursorPos AnswerEditor::screenPlace(std::size_t index) {
    const int cell = origin_ + static_cast<int>(index);
    int row = rowOf(cell);
    while (row > console_.screenRows()) {
        console_.setCursor(console_.screenRows(), 0);
        console_.screenNewLine();
        origin_ -= Width;
        --row;
    }
    return {row, columnOf(cell)};  // scrolling moves whole rows: the column stays
}

// Where the line end after the answer starts: right after its last byte, or, when that byte
// filled its row, at the end of that row, so that the line end moves down one row only.
void AnswerEditor::placeForLineEnd(std::size_t length) {
    if (!shown_) return;
    const int cell = origin_ + static_cast<int>(length);
    if (cell % Width == 0 && (length > 0 || startedLineFull_)) {
        console_.setCursor(std::max(1, cell / Width), Width - 1);
    } else {
        placeAt(length);
    }
}

// ConsoleOut keeps a shown cursor shown across its writes, so only a change of shape is sent.
void AnswerEditor::showCursor(const AnswerLine& line) {
    if (!shown_) return;
    const CursorShape shape = line.insertMode() ? CursorShape::Block : CursorShape::Underline;
    if (shape == cursorShape_) return;
    console_.setCursorShape(shape);
    cursorShape_ = shape;
}

void AnswerEditor::hideCursor() {
    if (cursorShape_ == CursorShape::Hidden) return;
    console_.setCursorShape(CursorShape::Hidden);
    cursorShape_ = CursorShape::Hidden;
}

void AnswerEditor::finish(ByteView answer) {
    hideCursor();
    placeForLineEnd(answer.size());
    if (console_.redirected()) {
        console_.writeText(answer);
        console_.newLine();
        if (keys_.fromTerminal()) console_.screenNewLine();
    } else {
        console_.newLine();
    }
}

}  // namespace s2draw
