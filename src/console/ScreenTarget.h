#pragma once
// The console's text screen on a terminal: a cursor model of rows 1 ... rows (the whole terminal
// height) and columns 0 ... 80 (80 is the line-full state), and the escape sequences that make the
// terminal follow it. The layout is 80 columns wide whatever the terminal's width.
//
// Sequences sent:
//   CR LF       a line end; at the bottom row the terminal scrolls the screen up by one
//   ESC [nA     cursor up n rows        ESC [nB   cursor down n rows (never scrolls)
//   ESC [nG     cursor to column n (1-based): columns are placed absolutely, rows relatively, so
//               that a wrong guess of the starting row cannot misplace text
//   ESC [H      cursor home             ESC [2J   blank the screen
//   BEL         the bell
//   ESC [?25l   hide the cursor         ESC [?25h show it
//   ESC [4 q    steady underline cursor ESC [2 q  steady block cursor
// Every other byte reaches the terminal as the UTF-8 of its code page 437 glyph, so no byte of a
// text ever acts on the terminal. The terminal's own autowrap is never relied on: the line-full
// state makes its own line end before the next glyph.
//
// Output is gathered and handed over by take(), so that each console operation is one write.
#include "base/Bytes.h"

namespace s2draw {

struct CursorPos;
enum class CursorShape;

// The console's lines are this many columns long, for the layout and the screen alike.
constexpr int LineWidth = 80;

class ScreenTarget {
public:
    ScreenTarget(int rows, int startRow, int startColumn);

    // The character rules: the control codes 7, 9, 10, 11, 12, 13 and 28-31 act; every other
    // byte shows as its glyph at the cursor (after a line end when the line is full).
    void putChar(unsigned char byte);
    void lineEnd();
    void place(int row, int column);
    void home();
    void showGlyph(unsigned char byte);  // at the cursor, which does not move
    // The sequence that gives the cursor this shape, sent on its own.
    Bytes setCursorShape(CursorShape shape);

    int row() const { return row_; }
    int column() const { return column_; }
    int rows() const { return rows_; }

    // What the terminal must be sent for everything done since the last call. While the cursor is
    // shown (the answer editor's), it is hidden for the time of the writing.
    Bytes take();

private:
    void show(unsigned char byte);
    void tab();
    void blankScreen();
    void moveRows(int delta);
    void placeColumn();
    void right();
    void left();

    int rows_;
    int row_;
    int column_;
    bool columnPlaced_ = false;  // the terminal's cursor column is known to be column_
    bool cursorShown_ = false;   // the answer editor's cursor is on
    bool cursorHidden_ = false;  // the terminal's cursor has been hidden by us
    Bytes out_;
};

}  // namespace s2draw
