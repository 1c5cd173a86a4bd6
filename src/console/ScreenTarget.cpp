#include "console/ScreenTarget.h"

#include <algorithm>
#include <string>

#include "console/ConsoleOut.h"
#include "console/Cp437.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {
constexpr int TabStop = 8;
constexpr int LastColumn = LineWidth - 1;
}  // namespace

ScreenTarget::ScreenTarget(int rows, int startRow, int startColumn)
    : rows_(std::max(rows, 1)),
      row_(std::clamp(startRow, 1, rows_)),
      column_(std::clamp(startColumn, 0, LineWidth)) {}

void ScreenTarget::putChar(unsigned char byte) {
    switch (byte) {
    case 7: out_ += '\a'; break;
    case 9: tab(); break;
    case 10:
    case 13: lineEnd(); break;
    case 11: home(); break;
    case 12: blankScreen(); break;
    case 28: right(); break;
    case 29: left(); break;
    case 30: moveRows(row_ > 1 ? -1 : 0); break;
    case 31: moveRows(row_ < rows_ ? 1 : 0); break;
    default: show(byte); break;
    }
}

void ScreenTarget::show(unsigned char byte) {
    if (column_ == LineWidth) lineEnd();
    if (!columnPlaced_) placeColumn();
    out_ += glyphUtf8(byte);
    ++column_;
    // After column 79 the terminal waits to wrap; the next glyph comes after a line end anyway,
    // and every other move places the column again.
    if (column_ == LineWidth) columnPlaced_ = false;
}

void ScreenTarget::tab() {
    do {
        show(' ');
    } while (column_ % TabStop != 0);
}

void ScreenTarget::lineEnd() {
    out_ += "\r\n";
    column_ = 0;
    columnPlaced_ = true;
    if (row_ < rows_) ++row_;
}

void ScreenTarget::home() {
    out_ += sequence::Home;
    row_ = 1;
    column_ = 0;
    columnPlaced_ = true;
}

void ScreenTarget::blankScreen() {
    out_ += sequence::ClearScreen;
    home();
}

void ScreenTarget::moveRows(int delta) {
    if (delta < 0) out_ += "\x1b[" + std::to_string(-delta) + "A";
    if (delta > 0) out_ += "\x1b[" + std::to_string(delta) + "B";
    row_ += delta;
}

void ScreenTarget::placeColumn() {
    out_ += "\x1b[" + std::to_string(std::min(column_, LastColumn) + 1) + "G";
    columnPlaced_ = true;
}

void ScreenTarget::right() {
    if (column_ < LastColumn) {
        ++column_;
    } else if (row_ < rows_) {
        moveRows(1);
        column_ = 0;
    }
    placeColumn();
}

void ScreenTarget::left() {
    if (column_ > 0) {
        --column_;
    } else if (row_ > 1) {
        moveRows(-1);
        column_ = LastColumn;
    }
    placeColumn();
}

void ScreenTarget::place(int row, int column) {
    moveRows(std::clamp(row, 1, rows_) - row_);
    column_ = std::clamp(column, 0, LastColumn);
    placeColumn();
}

void ScreenTarget::showGlyph(unsigned char byte) {
    placeColumn();
    out_ += glyphUtf8(byte);
    placeColumn();
}

Bytes ScreenTarget::setCursorShape(CursorShape shape) {
    cursorShown_ = shape != CursorShape::Hidden;
    cursorHidden_ = true;  // after the editor's cursor, the hidden state is ours again
    switch (shape) {
    case CursorShape::Underline: return Bytes(sequence::SteadyUnderline) + Bytes(sequence::ShowCursor);
    case CursorShape::Block: return Bytes(sequence::SteadyBlock) + Bytes(sequence::ShowCursor);
    case CursorShape::Hidden: break;
    }
    return Bytes(sequence::HideCursor);
}

Bytes ScreenTarget::take() {
    // The next operation places the column before its first glyph: a terminal that draws some
    // glyph two columns wide is put right again.
    columnPlaced_ = false;
    if (out_.empty()) return {};
    Bytes result;
    if (cursorShown_) {
        result = Bytes(sequence::HideCursor) + out_ + Bytes(sequence::ShowCursor);
    } else if (!cursorHidden_) {
        // The terminal shows its cursor until told otherwise; the first writing hides it.
        result = Bytes(sequence::HideCursor) + out_;
        cursorHidden_ = true;
    } else {
        result = std::move(out_);
    }
    out_.clear();
    return result;
}

}  // namespace s2draw
