// Temporary: stream target and a plain screen target, to be completed.
#include "console/ConsoleOut.h"

#include <cstdio>

namespace s2draw {

Bytes formatSingle(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%g", value < 0 ? "-" : " ", value < 0 ? -value : value);
    return text;
}

ConsoleOut::ConsoleOut(const Setup& setup)
    : redirected_(setup.redirected), stream_(setup.stream), screen_(setup.screen),
      screenRows_(setup.screenRows), cursor_(setup.start) {}

void ConsoleOut::printText(ByteView text, PrintSeparator separator) {
    if (static_cast<int>(text.size()) > LineWidth - column() && column() != 0) newLine();
    writeText(text);
    if (separator == PrintSeparator::LineEnd) newLine();
    if (separator == PrintSeparator::Comma) {
        const int c = column();
        const int n = ZoneWidth - c % ZoneWidth;
        if (c + n + ZoneWidth <= LineWidth) {
            for (int i = 0; i < n; ++i) putChar(' ');
        } else {
            newLine();
        }
    }
}

void ConsoleOut::printNumber(float value, PrintSeparator separator) {
    printText(formatSingle(value) + " ", separator);
}

void ConsoleOut::putChar(unsigned char byte) {
    if (redirected_) {
        if (byte == 13 || byte == 10) {
            if (stream_) stream_->write("\r\n");
            streamColumn_ = 0;
        } else {
            if (stream_) stream_->write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
            ++streamColumn_;
        }
        return;
    }
    if (byte == 13 || byte == 10) {
        screenNewLine();
        return;
    }
    if (screen_) screen_->write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    ++cursor_.column;
}

void ConsoleOut::writeText(ByteView text) {
    for (char c : text) putChar(static_cast<unsigned char>(c));
}

void ConsoleOut::newLine() { putChar(13); }
int ConsoleOut::column() const { return redirected_ ? streamColumn_ : cursor_.column; }
CursorPos ConsoleOut::cursor() const { return cursor_; }
void ConsoleOut::setCursor(int row, int column) { cursor_ = {row, column}; }
void ConsoleOut::homeCursor() { cursor_ = {1, 0}; }
void ConsoleOut::showGlyph(unsigned char) {}
void ConsoleOut::screenNewLine() {
    if (screen_) screen_->write("\r\n");
    cursor_.column = 0;
    if (cursor_.row < screenRows_) ++cursor_.row;
}
void ConsoleOut::setCursorShape(CursorShape) {}

}  // namespace s2draw
