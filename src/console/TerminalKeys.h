#pragma once
// Keys from the terminal's keyboard. The terminal is in raw mode for the whole run, so keys typed
// before a prompt wait in its input buffer (or in Terminal's own, when they arrived during a query)
// and are read here as the first keys of the answer. The bytes of one key are decoded by
// decodeKey; a byte that may begin a sequence waits SequenceTimeoutMs for the rest.
#include <functional>

#include "console/KeySource.h"
#include "platform/Terminal.h"
#include "base/Bytes.h"

namespace s2draw {

class TerminalKeys final : public KeySource {
public:
    struct Keyboard {
        std::function<Terminal::ReadResult(int timeoutMs)> readByte;  // timeoutMs < 0: no limit
        std::function<void()> discardInput;
        std::function<void(bool isKey)> breakIsKey = {};  // may be empty
    };
    explicit TerminalKeys(Terminal& terminal);
    explicit TerminalKeys(Keyboard keyboard);

    Result nextKey() override;
    void discardTypedAhead() override;
    void discardArriving() override;
    bool fromTerminal() const override { return true; }
    void answering(bool inAnswer) override {
        if (keyboard_.breakIsKey) keyboard_.breakIsKey(inAnswer);
    }

private:
    Keyboard keyboard_;
    Bytes pending_;  // bytes read and not yet handed out as keys
};

}  // namespace s2draw
