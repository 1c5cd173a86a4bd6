#pragma once
// Folder base/: the bottom of the stack (bytes, the end of a run, the report sink, the stop request).
// It uses no other folder.
// The one way in which a run ends: the normal end, a numbered fatal error with its one-line report,
// a break typed during an answer, or a signal from outside.
//
// raise, endRun, breakRun and endBySignal never return: they throw a RunEnd, which main catches
// once and hands to finish(), which runs the end sequence (close files, the pause after an error
// or a break, restore the display, restore the terminal). Tests catch the RunEnd instead. A
// termination signal that arrives before the end sequence is over makes it an end by that signal,
// so the process dies of it.
#include <array>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace s2draw {

class ReportSink;

enum class EndKind { Normal, Error, Break, Signal };

struct RunEnd {
    EndKind kind = EndKind::Normal;
    int errorNumber = 0;   // with EndKind::Error
    int signalNumber = 0;  // with EndKind::Signal
};

// The fixed places where services hand in their end steps. They run in this order, whatever the
// order of handing in; the first three run before a report is written, the rest in the end sequence.
enum class EndStep {
    AbandonAnswer,   // the answer editor stops reading and hides its cursor
    WriteBack,       // bytes held for the files reach them
    SettleDisplay,   // the preview draws its last frame and stops redrawing
    CloseFiles,      // end sequence step 1
    RestoreDisplay,  // end sequence step 3, after the pause
    RestoreConsole,  // end sequence step 4: the terminal's modes back as they were
    Count
};

// The text of an error number; "Unprintable error" for a number without one.
std::string_view errorText(int errorNumber);

class FatalError {
public:
    static constexpr std::string_view ModuleName = "KALMO   ";

    explicit FatalError(ReportSink& console);

    void setStep(EndStep place, std::function<void()> step);

    // The "Hit any key" pause is made only when both standard input and output are the terminal.
    struct Pause {
        bool consoleBothEnds = false;
        std::function<void()> discardTypedKeys;
        std::function<void()> waitForKey;
    };
    void setPause(Pause pause);

    [[noreturn]] void raise(int errorNumber,
                            std::source_location where = std::source_location::current());
    [[noreturn]] void endRun();
    [[noreturn]] void breakRun();
    [[noreturn]] void endBySignal(int signalNumber);

    // Ends the run at once when a stop request is pending: a termination signal (the end by that
    // signal), or a failure noted by another thread (its report, located here). Cheap: call it
    // freely.
    void pollSignals(std::source_location where = std::source_location::current());

    // Before each visible output (a dot, a text, a report): held file bytes reach their files, so
    // that a failure to write them is reported before the output that follows them. Nothing is
    // done once the run is ending: the end sequence writes them.
    void beforeOutput() {
        if (!ending_) runStep(EndStep::WriteBack);
    }

    // The end sequence for a caught end. A file that fails to close raises again; that report's
    // end sequence starts over with the files that remain, so each failing file is reported once.
    // Returns the end that finally held (its kind decides how main leaves).
    RunEnd finish(RunEnd end);

    // The report's location: the converter's code block, then a number for the call site, each as
    // four upper-case hexadecimal digits. The same call site always gives the same location.
    static std::string location(const std::source_location& where) {
        return location(where.file_name(), where.line(), where.column());
    }
    // The same from the site's parts: only the file's base name counts, not the folder that the
    // checkout put it in.
    static std::string location(std::string_view file, unsigned line, unsigned column);

private:
    void runStep(EndStep place);
    void prepareReport();

    ReportSink& console_;
    std::array<std::function<void()>, static_cast<std::size_t>(EndStep::Count)> steps_{};
    Pause pause_{};
    bool preparingReport_ = false;
    bool ending_ = false;
};

}  // namespace s2draw
