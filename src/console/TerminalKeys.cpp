#include "console/TerminalKeys.h"

#include "console/KeyDecoder.h"

namespace s2draw {

TerminalKeys::TerminalKeys(Terminal& terminal)
    : keyboard_{[&terminal](int timeoutMs) { return terminal.readByte(timeoutMs); },
                [&terminal] { terminal.discardInput(); },
                [&terminal](bool isKey) { terminal.setBreakIsKey(isKey); }} {}

TerminalKeys::TerminalKeys(Keyboard keyboard) : keyboard_(std::move(keyboard)) {}

KeySource::Result TerminalKeys::nextKey() {
    bool complete = false;
    for (;;) {
        if (!pending_.empty()) {
            const DecodedKey decoded = decodeKey(pending_, complete);
            if (decoded.status == DecodedKey::Status::Key) {
                pending_.erase(0, decoded.length);
                return {Status::Key, decoded.key};
            }
        }
        const int timeoutMs = pending_.empty() ? -1 : SequenceTimeoutMs;
        const Terminal::ReadResult read = keyboard_.readByte(timeoutMs);
        switch (read.status) {
        case Terminal::ReadStatus::Byte:
            pending_.push_back(static_cast<char>(read.byte));
            break;
        case Terminal::ReadStatus::Timeout:
            complete = true;
            break;
        case Terminal::ReadStatus::Interrupted:
            return {Status::Interrupted};
        case Terminal::ReadStatus::Closed:
            if (pending_.empty()) return {Status::End};
            complete = true;
            break;
        }
    }
}

void TerminalKeys::discardTypedAhead() {
    pending_.clear();
    if (keyboard_.discardInput) keyboard_.discardInput();
}

// A paste comes in one burst, and bytes of one key come within the sequence timeout of each other:
// a pause that long ends what came with the key. A stop request ends it at once.
void TerminalKeys::discardArriving() {
    pending_.clear();
    while (keyboard_.readByte(SequenceTimeoutMs).status == Terminal::ReadStatus::Byte) {
    }
}

}  // namespace s2draw
