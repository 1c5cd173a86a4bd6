#pragma once
// The process's console as a run finds it: which standard streams are terminals, the keyboard
// (standard input's terminal, in raw mode from here to the end of the run) and the screen
// (standard output's terminal, or the controlling terminal when output is redirected: the answer's
// echo and the preview use it), and what the console services need of them.
#include <functional>
#include <memory>

#include "console/ConsoleOut.h"
#include "console/KeySource.h"
#include "platform/Terminal.h"
#include "base/FatalError.h"

namespace s2draw {

class ConsoleSession {
public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    Terminal* keyboard() { return keyboard_.get(); }
    Terminal* screen() { return screen_.get(); }
    // The terminal that answers queries: the keyboard's when there is one, so that a query never
    // undoes its raw mode.
    Terminal* asker() { return keyboard_ ? keyboard_.get() : screen_.get(); }

    // Standard output, the screen and where its cursor stands. The cursor is asked of the terminal
    // when standard output is the terminal (or always, when askCursorAlways); unanswered, it is
    // column 0 of the bottom row, where a shell leaves it once its screen has filled.
    ConsoleOut::Setup consoleSetup(bool askCursorAlways = false);
    // The "Hit any key" pause: only when both standard input and output are the terminal.
    FatalError::Pause pause();
    // The cursor shown again in the terminal's own shape and the keyboard's modes put back.
    std::function<void()> restoreConsole();
    // The keyboard's keys, or the bytes of a redirected standard input.
    KeySource& keys() { return *keys_; }

private:
    StandardStreams streams_;
    std::unique_ptr<Terminal> keyboard_;
    std::unique_ptr<Terminal> screen_;
    StandardOutput standardOutput_;
    StandardInput standardInput_;
    std::unique_ptr<KeySource> keys_;
};

}  // namespace s2draw
