#pragma once
// Reads one answer line: keys in, the echo and the line end out through ConsoleOut.
//
// The echo starts where the prompt left the cursor (the next row when the prompt filled its row),
// runs on over row ends like screen output, shows every byte as its code page 437 glyph, and is
// redrawn from the first changed position after each key, with blanks where a shorter answer no
// longer reaches. While a key is awaited the cursor shows the mode: an underline in overwrite mode,
// a half block in insert mode; it is hidden again when the answer ends.
//
// Where the answer goes: with both ends redirected nothing is shown while it is typed; when
// standard output is redirected the accepted answer and a line end are written to it; when input
// comes from the terminal or output goes to it, the line end is made on the screen too.
#include <source_location>

#include "console/AnswerLine.h"
#include "console/ConsoleOut.h"
#include "console/KeySource.h"
#include "base/Bytes.h"
#include "base/FatalError.h"

namespace s2draw {

class AnswerEditor {
public:
    AnswerEditor(ConsoleOut& console, FatalError& fatal, KeySource& keys);
    AnswerEditor(const AnswerEditor&) = delete;
    AnswerEditor& operator=(const AnswerEditor&) = delete;

    // One attempt: an empty line in overwrite mode, edited until Enter. The end of redirected
    // input raises error 62 at `where`; a break ends the run through breakRun. The prompt that
    // stands before the answer is drawn again with it when the process is continued after a stop
    // (the shell has written meanwhile).
    Bytes readAnswer(std::source_location where = std::source_location::current(), ByteView prompt = {});

private:
    void redraw(ByteView before, const AnswerLine& line);
    void draw(std::size_t index, unsigned char glyph);
    void drawAgain(ByteView prompt, const AnswerLine& line);
    void placeAt(std::size_t index);
    CursorPos screenPlace(std::size_t index);
    void placeForLineEnd(std::size_t length);
    void showCursor(const AnswerLine& line);
    void hideCursor();
    void finish(ByteView answer);

    ConsoleOut& console_;
    FatalError& fatal_;
    KeySource& keys_;
    bool shown_;                  // the answer is echoed on the screen
    int origin_ = 0;              // screen cell of the answer's first byte: (row - 1) * 80 + column
    bool startedLineFull_ = false;  // the prompt left its row full, so the answer starts below it
    CursorShape cursorShape_ = CursorShape::Hidden;  // as last sent to the screen
};

}  // namespace s2draw
