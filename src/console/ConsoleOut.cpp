#include "console/ConsoleOut.h"

#include <utility>

namespace s2draw {

ConsoleOut::ConsoleOut(const Setup& setup)
    : redirected_(setup.redirected),
      stream_(setup.stream),
      screen_(setup.screen),
      screenRows_(setup.screenRows < 1 ? 1 : setup.screenRows),
      screenTarget_(screenRows_, setup.start.row, setup.start.column) {}

void ConsoleOut::printText(ByteView text, PrintSeparator separator) {
    printItem(text, separator);
    flush();
}

void ConsoleOut::printNumber(float value, PrintSeparator separator) {
    printItem(formatSingle(value) + " ", separator);
    flush();
}

void ConsoleOut::printItem(ByteView item, PrintSeparator separator) {
    const int length = static_cast<int>(item.size());
    if (length > LineWidth - column() && column() != 0) put(13);
    for (char byte : item) put(static_cast<unsigned char>(byte));
    switch (separator) {
    case PrintSeparator::Semicolon: break;
    case PrintSeparator::LineEnd: put(13); break;
    case PrintSeparator::Comma: {
        // A comma reaches the zones at 14, 28, 42 and 56; from 56 on there is no whole zone
        // left on the line, and it ends the line instead.
        const int at = column();
        const int blanks = ZoneWidth - at % ZoneWidth;
        if (at + blanks + ZoneWidth <= LineWidth) {
            for (int i = 0; i < blanks; ++i) put(' ');
        } else {
            put(13);
        }
        break;
    }
    }
}

void ConsoleOut::putChar(unsigned char byte) {
    put(byte);
    flush();
}

void ConsoleOut::writeText(ByteView text) {
    for (char byte : text) put(static_cast<unsigned char>(byte));
    flush();
}

void ConsoleOut::newLine() {
    put(13);
    flush();
}

int ConsoleOut::column() const { return redirected_ ? streamColumn_ : screenTarget_.column(); }

void ConsoleOut::put(unsigned char byte) {
    if (redirected_) {
        streamPut(byte);
    } else {
        screenTarget_.putChar(byte);
    }
}

// Bytes go out as they are; only a line end is made the pair 13, 10 whichever half it was given
// as. A tab counts as the one byte it is.
void ConsoleOut::streamPut(unsigned char byte) {
    if (byte == 13 || byte == 10) {
        streamOut_ += "\r\n";
    } else {
        streamOut_ += static_cast<char>(byte);
    }
    streamColumn_ = (byte >= 10 && byte <= 13) ? 0 : streamColumn_ + 1;
}

CursorPos ConsoleOut::cursor() const { return {screenTarget_.row(), screenTarget_.column()}; }

void ConsoleOut::setCursor(int row, int column) {
    screenTarget_.place(row, column);
    flush();
}

void ConsoleOut::homeCursor() {
    screenTarget_.home();
    flush();
}

void ConsoleOut::showGlyph(unsigned char byte) {
    screenTarget_.showGlyph(byte);
    flush();
}

void ConsoleOut::screenNewLine() {
    screenTarget_.lineEnd();
    flush();
}

void ConsoleOut::setCursorShape(CursorShape shape) {
    flushNow();
    const Bytes sequence = screenTarget_.setCursorShape(shape);
    if (screen_) screen_->write(sequence);
}

void ConsoleOut::flush() {
    if (holds_ == 0) flushNow();
}

void ConsoleOut::flushNow() {
    const Bytes screenOut = screenTarget_.take();
    if (streamOut_.empty() && screenOut.empty()) return;
    // What was gathered is set aside first: output made by the hook (a report) goes out without it,
    // and when the hook throws it is dropped.
    Bytes pending = std::move(streamOut_);
    streamOut_.clear();
    if (beforeOutput_) beforeOutput_();
    if (!pending.empty() && stream_) stream_->write(pending);
    if (streamOut_.empty()) {
        pending.clear();
        streamOut_ = std::move(pending);  // its room is used again
    }
    if (!screenOut.empty() && screen_) screen_->write(screenOut);
}

}  // namespace s2draw
