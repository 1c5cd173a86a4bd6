#pragma once
// The answer line being edited: its bytes, the cursor index and the insert mode, and what each key
// does to them. No input or output happens here, so a test feeds keys and looks at the result.
//
// Editing keys and the control characters with the same effect:
//   Enter ^M ends | Left ^] | Right ^\ (a blank at the end) | Home ^K | End ^N
//   Ctrl+Left ^B, Ctrl+Right ^F (word moves) | Ctrl+End ^E deletes to the end
//   Esc ^[ ^U clears | Ctrl+Enter ^J insert off | Backspace ^H | Del | Tab ^I | Ins ^R | Break ^C
// Refused with the bell: Up, Down, Page Up/Down, Shift+Tab, Ctrl+Home, Ctrl+Page Up/Down, Ctrl+2,
// modified F-keys, Alt with a letter, digit, minus or equals, and ^G ^L ^^ ^_. Other keys without
// a character are ignored; every other byte is typed.
#include <cstddef>

#include "console/Key.h"
#include "base/Bytes.h"

namespace s2draw {

enum class KeyEffect {
    Edited,   // the line, the cursor or the mode may have changed
    Refused,  // the bell; nothing changed
    Ignored,  // nothing at all
    Enter,    // the answer is complete
    Break,    // the user stops the program
};

class AnswerLine {
public:
    static constexpr std::size_t MaxAnswer = 255;

    KeyEffect apply(const Key& key);

    ByteView bytes() const { return bytes_; }
    std::size_t cursor() const { return cursor_; }
    bool insertMode() const { return insert_; }

private:
    KeyEffect applyControl(unsigned char byte);
    KeyEffect type(ByteView typed);
    KeyEffect left();
    KeyEffect right();
    KeyEffect wordLeft();
    KeyEffect wordRight();
    KeyEffect backspace();
    KeyEffect deleteUnder();
    KeyEffect moveTo(std::size_t index);  // a cursor move; it also ends insert mode

    Bytes bytes_;             // 0 ... MaxAnswer bytes of code page 437
    std::size_t cursor_ = 0;  // 0 ... bytes_.size(): where typing and deleting act
    bool insert_ = false;     // off (overwrite) at the start of every attempt
};

}  // namespace s2draw
