#pragma once
// Where the answer editor's keys come from: the terminal's keyboard or a redirected standard input.
#include "console/Key.h"

namespace s2draw {

class KeySource {
public:
    enum class Status {
        Key,          // `key` holds the next key
        End,          // no key will ever come: redirected input ran out, or the terminal closed
        Interrupted,  // a stop request is pending, or the process was continued after a stop:
                      // look at the request, draw the answer again and ask again
    };
    struct Result {
        Status status = Status::Key;
        Key key{};
    };

    virtual ~KeySource() = default;
    virtual Result nextKey() = 0;
    // Drops the keys typed so far and not yet read (a break does this).
    virtual void discardTypedAhead() = 0;
    // Drops what came with the key just read: the rest of a paste, a held key's repeats, every
    // byte until none has come for a moment. A key that is all it asks for uses up the rest, so
    // that nothing of it reaches whoever reads the terminal next (the shell).
    virtual void discardArriving() {}
    // A terminal echoes nothing by itself: the editor shows the answer whatever output does.
    virtual bool fromTerminal() const = 0;
    // An answer is being read (Ctrl+C is its break) or not (Ctrl+C ends the run as SIGINT does).
    virtual void answering(bool) {}
};

}  // namespace s2draw
