/*
 * Both questions loop until a line converts: the prompt is written, the editor reads a line, and a
 * failed conversion prints the refusal and starts again from the prompt.
 */
#include "console/LineInput.h"

#include "console/AnswerConversion.h"

namespace s2draw {

LineInput::LineInput(ConsoleOut& console, FatalError& fatal, KeySource& keys)
    : console_(console), editor_(console, fatal, keys) {}

Bytes LineInput::askText(ByteView prompt, std::source_location where) {
    for (;;) {
        console_.writeText(prompt);
        if (auto text = convertText(editor_.readAnswer(where, prompt))) return std::move(*text);
        refuse({});
    }
}

float LineInput::askSingle(ByteView prompt, std::source_location where) {
    for (;;) {
        console_.writeText(prompt);
        const NumberAnswer answer = convertNumber(editor_.readAnswer(where, prompt));
        if (answer.accepted()) return answer.value;
        // A refusal without a message becomes an empty view, which leaves just the restart line.
        // The dereference relies on refusal being set whenever accepted() is false.
        refuse(refusalMessage(*answer.refusal).value_or(ByteView{}));
    }
}

// The editor has ended the answer's row already, so the first line end leaves an empty row.
void LineInput::refuse(ByteView message) {
    console_.newLine();
    if (!message.empty()) {
        console_.writeText(message);
        console_.newLine();
    }
    console_.writeText("Redo from start");
    console_.newLine();
}

}  // namespace s2draw
