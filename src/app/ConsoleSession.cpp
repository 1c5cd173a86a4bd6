/*
 * Decides from the kinds of the standard streams where keys come from and which terminal serves as
 * the screen, then packs this for a dialogue run. The setup carries raw pointers into the session
 * and the callbacks capture it, so the session must outlive the run that uses them.
 */
#include "app/ConsoleSession.h"

#include <string_view>

#include "console/RedirectedKeys.h"
#include "console/TerminalKeys.h"
#include "base/StopRequest.h"
#include "platform/Signals.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

ConsoleSession::ConsoleSession() : streams_(inspectStandardStreams()) {
    if (streams_.inputIsTerminal) keyboard_ = Terminal::attach(0);
    screen_ = streams_.outputIsTerminal ? Terminal::attach(1) : Terminal::openControlling();
    if (keyboard_) {
        // Keys typed before the first prompt are the first answer's, Ctrl+C too: its break.
        keyboard_->setBreakIsKey(true);
        keyboard_->enterRawMode();
        keys_ = std::make_unique<TerminalKeys>(*keyboard_);
    } else {
        keys_ = std::make_unique<RedirectedKeys>(standardInput_);
    }
}

ConsoleSession::~ConsoleSession() = default;

ConsoleOut::Setup ConsoleSession::consoleSetup(bool askCursorAlways) {
    ConsoleOut::Setup setup;
    setup.redirected = !streams_.outputIsTerminal;
    setup.stream = &standardOutput_;
    setup.screen = screen_.get();
    if (!screen_) return setup;
    setup.screenRows = screen_->size().rows;
    setup.start = {setup.screenRows, 0};
    if (streams_.outputIsTerminal || askCursorAlways) {
        // The reply counts from 1 in both parts, while the setup wants its column from 0: a reply
        // of row 24, column 1 becomes {24, 0}. asker() is not null here, since screen_ was tested
        // above.
        if (const auto place = asker()->cursorPosition()) setup.start = {place->first, place->second - 1};
    }
    return setup;
}

FatalError::Pause ConsoleSession::pause() {
    FatalError::Pause pause;
    pause.consoleBothEnds = streams_.inputIsTerminal && streams_.outputIsTerminal;
    pause.discardTypedKeys = [this] {
        if (keyboard_) keyboard_->discardInput();
    };
    pause.waitForKey = [this] {
        if (!keyboard_) return;
        keyboard_->setBreakIsKey(true);  // any key, Ctrl+C too
        // A read may come back with neither a byte nor a closed terminal, so the loop looks for a
        // signal again before it waits further.
        while (pendingSignal() == 0) {
            const auto read = keyboard_->readByte(-1);
            if (read.status == Terminal::ReadStatus::Byte || read.status == Terminal::ReadStatus::Closed) break;
        }
        keyboard_->setBreakIsKey(false);
    };
    return pause;
}

std::function<void()> ConsoleSession::restoreConsole() {
    return [this] {
        if (screen_) screen_->write(sequence::CursorBack);  // ConsoleOut hides it while it writes
        if (keyboard_) keyboard_->restoreModes();
    };
}

}  // namespace s2draw
