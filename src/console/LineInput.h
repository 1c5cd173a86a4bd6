#pragma once
// Puts one question on the console and returns the accepted answer: the prompt exactly as given
// (nothing added), one answer line from the editor, its conversion. A line that does not convert
// is refused with a line end, the cause ("Overflow", "Type mismatch") where there is one, and
// "Redo from start", and the question is asked again from the prompt, as often as it takes.
#include <source_location>

#include "console/AnswerEditor.h"
#include "console/ConsoleOut.h"
#include "console/KeySource.h"
#include "base/Bytes.h"
#include "base/FatalError.h"

namespace s2draw {

class LineInput {
public:
    LineInput(ConsoleOut& console, FatalError& fatal, KeySource& keys);

    // Neither returns at the end of redirected input (error 62, reported at `where`) or on a break.
    Bytes askText(ByteView prompt, std::source_location where = std::source_location::current());
    float askSingle(ByteView prompt, std::source_location where = std::source_location::current());

private:
    void refuse(ByteView message);

    ConsoleOut& console_;
    AnswerEditor editor_;
};

}  // namespace s2draw
