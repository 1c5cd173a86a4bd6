#pragma once
// Folder platform/: the only code that makes system calls (terminal modes and output, files,
// signals). It uses base/ only.
// A terminal: its modes, its input bytes and its screen output.
//
// Sequences sent here: ESC [6n (cursor position query) and ESC [c (device attributes query), each
// answered within a short timeout or taken as unanswered. Raw mode is cfmakeraw's: no echo, no line
// editing, no output processing; Ctrl+C gives SIGINT, except where it is a key (setBreakIsKey:
// while an answer or the pause's key is read, and before the first answer, whose keys may be typed
// ahead; then it arrives as byte 3, the break). Elsewhere nothing reads the keys, and a run that
// waits on a slow file can still be stopped from the keyboard. No other key gives a signal, but
// Ctrl+Z where suspending is allowed (allowSuspend: the viewer).
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

#include "platform/ByteSink.h"

namespace s2draw {

class Terminal final : public ByteSink {
public:
    // The terminal on fd, or null when fd is no terminal. An owned fd is closed with the object.
    static std::unique_ptr<Terminal> attach(int fd, bool owned = false);
    // The controlling terminal (/dev/tty), or null when the process has none.
    static std::unique_ptr<Terminal> openControlling();

    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Writes every byte, retrying after interruptions; a failure loses the rest silently.
    void write(std::string_view bytes) override;

    void enterRawMode();
    void restoreModes();  // the modes found at attach; safe to call more than once
    bool inRawMode() const { return raw_; }
    // In raw mode: whether Ctrl+C is a key (while an answer or the pause's key is read) or SIGINT.
    void setBreakIsKey(bool isKey);
    // In raw mode, where Ctrl+C gives SIGINT: the suspend key that the terminal had (Ctrl+Z) stops
    // the program as at any Linux program, rather than being a key. Before enterRawMode.
    void allowSuspend() { suspendAllowed_ = true; }

    // The preview's alternate screen is shown: a stop and continue take it back.
    void noteGraphicsShown(bool shown);

    enum class ReadStatus { Byte, Timeout, Interrupted, Closed };
    struct ReadResult {
        ReadStatus status;
        unsigned char byte = 0;
    };
    // One input byte; timeoutMs < 0 waits for ever. Interrupted means that a stop request is
    // pending (FatalError::pollSignals ends the run), or that the process was continued after a
    // stop (what the terminal shows may have to be drawn again), or (after setWakeOnResize(true))
    // that the window changed its size.
    ReadResult readByte(int timeoutMs);
    void setWakeOnResize(bool wake) { wakeOnResize_ = wake; }
    // Drops every byte typed so far.
    void discardInput();

    struct Size {
        int rows = 25;
        int columns = 80;
        int pixelWidth = 0;  // the text area in pixels, 0 when the terminal does not say
        int pixelHeight = 0;
    };
    Size size() const;

    // Sends a query and returns the reply that starts with ESC and ends with one of the final
    // bytes, or nothing when no reply came in time. Keys typed meanwhile are kept for readByte.
    std::optional<std::string> query(std::string_view request, std::string_view finalBytes,
                                     int timeoutMs);
    // The cursor's 1-based row and column, through ESC [6n.
    std::optional<std::pair<int, int>> cursorPosition(int timeoutMs = 200);


private:
    Terminal(int fd, bool owned, const struct termios& modes);
    bool applyRawModes();

    int fd_;
    bool owned_;
    bool raw_ = false;
    bool breakIsKey_ = false;
    bool suspendAllowed_ = false;
    std::atomic<bool> written_{false};  // the drawing thread writes too
    int slot_;  // where the signal handlers find this terminal
    unsigned seenContinuations_ = 0;
    unsigned seenResizes_ = 0;
    bool wakeOnResize_ = false;
    struct termios savedModes_;
    struct termios rawModes_ {};  // as last set
    std::deque<unsigned char> typedAhead_;  // keys that arrived while a query waited for its reply
};

// Standard input and output as the run found them.
struct StandardStreams {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
};
StandardStreams inspectStandardStreams();
// Opens /dev/null on each of standard input, output and error that the program was started
// without, before anything else is opened: a file opened later would otherwise take the closed
// number, and console text written to standard output would land in the input file.
void occupyClosedStandardStreams();

// Standard output as a byte sink for the stream target: failures and short writes are ignored.
class StandardOutput final : public ByteSink {
public:
    void write(std::string_view bytes) override;
};

// Bytes from a redirected standard input, read in blocks but handed out one at a time. Interrupted:
// as for Terminal::readByte; the input goes on after it.
class StandardInput {
public:
    enum class Status { Byte, End, Interrupted };
    struct Result {
        Status status;
        unsigned char byte = 0;
    };
    Result readByte();

private:
    unsigned seenContinuations_ = 0;
    unsigned char buffer_[4096];
    std::size_t filled_ = 0;
    std::size_t next_ = 0;
};

}  // namespace s2draw
