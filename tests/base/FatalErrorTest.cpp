// The ends of a run: the report line, its location, the end steps in their fixed order, a close
// failure during the end, and when the "Hit any key" pause is made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/ConsoleOut.h"
#include "base/FatalError.h"
#include "support/ReportLine.h"
#include "support/ByteCapture.h"

namespace s2draw::test {
namespace {

using ::testing::ElementsAre;

// A redirected console, so that every byte of a report is seen as it is.
struct EndingRun {
    // The members are built in this order and destroyed in reverse: the console writes to the
    // stream and the fatal error object uses the console, so each must come after the one it is
    // given.
    ByteCapture stream;
    ConsoleOut console{ConsoleOut::Setup::redirectedTo(stream)};
    FatalError fatal{console};
    // What the steps and the pause did, in the order they ran. The callbacks hold this object's
    // address, so an EndingRun must stay where it was made.
    std::vector<std::string> events;

    void recordStep(EndStep place, std::string name) {
        // The name is captured by value because the step runs long after recordStep has returned.
        fatal.setStep(place, [this, name] { events.push_back(name); });
    }
    // The two callbacks stand for dropping typed keys and for waiting for one. The flag governs
    // the pause only: a break calls the first even when it is false.
    void setPause(bool consoleBothEnds) {
        fatal.setPause({consoleBothEnds, [this] { events.push_back("discard"); },
                        [this] { events.push_back("key"); }});
    }
    // Runs an action that must throw RunEnd and hands the end back without calling finish, so a
    // test can look at the state in between. Any other exception passes through.
    template <typename Action>
    RunEnd end(Action action) {
        try {
            action();
        } catch (const RunEnd& caught) {
            return caught;
        }
        // Reached only when the action returned normally. The failure is recorded without stopping
        // the test, which goes on with a default RunEnd.
        ADD_FAILURE() << "the action did not end the run";
        return {};
    }
};

// A service operation as the file and display services write them: the caller's site travels in.
void failingService(FatalError& fatal, int errorNumber,
                    std::source_location where = std::source_location::current()) {
    // The default argument is evaluated where failingService is called, so passing it on makes the
    // report name that place; without it the location would be this line for every caller.
    fatal.raise(errorNumber, where);
}

TEST(FatalErrorTest, ReportIsOneLineBetweenLineEnds) {
    struct Case {
        int number;
        std::string text;
    };
    // Besides three known numbers, these take values on both sides of the table: 0 and 1 lie below
    // its first number, 5, and 77 just above its last, 76.
    for (const Case& c : {Case{76, "Path not found"}, Case{61, "Disk full"},
                          Case{62, "Input past end of file"}, Case{0, "Unprintable error"},
                          Case{1, "Unprintable error"}, Case{77, "Unprintable error"},
                          Case{255, "Unprintable error"}, Case{1000, "Unprintable error"}}) {
        EndingRun run;
        // The semicolon leaves the cursor behind the prompt, so the report has to begin with a
        // line end of its own.
        run.console.printText("Output file (plase add .RAW):", PrintSeparator::Semicolon);
        run.stream.take();
        const RunEnd end = run.end([&] { failingService(run.fatal, c.number); });
        EXPECT_EQ(end.kind, EndKind::Error);
        EXPECT_EQ(end.errorNumber, c.number);
        const std::string& out = run.stream.bytes();
        // The sizes are unsigned: with fewer than 4 bytes the subtraction below would wrap round.
        // Of 20 bytes, the 16 between the two line ends are compared.
        ASSERT_GE(out.size(), 4u);
        EXPECT_EQ(out.substr(0, 2), "\r\n");
        EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
        EXPECT_TRUE(isReportLine(std::string_view(out).substr(2, out.size() - 4), c.text)) << out;
        EXPECT_EQ(run.console.column(), 0);
    }
}

TEST(FatalErrorTest, MessageTableHoldsEveryText) {
    const std::pair<int, const char*> texts[] = {
        {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"},
        {13, "Type mismatch"}, {24, "Device timeout"}, {25, "Device fault"},
        {27, "Out of paper"}, {52, "Bad file name or number"}, {54, "Bad file mode"},
        {55, "File already open"}, {57, "Device I/O error"}, {61, "Disk full"},
        {62, "Input past end of file"}, {63, "Bad record number"}, {64, "Bad file name"},
        {67, "Too many files"}, {68, "Device unavailable"}, {70, "Permission denied"},
        {71, "Disk not ready"}, {72, "Disk-media error"}, {75, "Path/File access error"},
        {76, "Path not found"}};
    int numbered = 0;
    for (const auto& [number, text] : texts) EXPECT_EQ(errorText(number), text) << number;
    // The range goes one past 0 to 255 at either end. The table has 22 entries, so a 23rd number
    // with its own text would fail the count even though each listed text is right.
    for (int number = -1; number <= 256; ++number) {
        if (errorText(number) != "Unprintable error") ++numbered;
    }
    EXPECT_EQ(numbered, static_cast<int>(std::size(texts))) << "no number has a text of its own beyond the table";
}

// The location of one site, as reports have given it since the first release.
constexpr const char* GoldenLocation = "1F4A:7299";

TEST(FatalErrorTest, LocationNamesTheCallersSiteTheSameEveryTime) {
    EndingRun run;
    // Empties the capture first, so that the location is read from this call's report alone. The
    // run is never finished, and one FatalError serves all the reports.
    auto reportAt = [&run](auto failingCall) {
        run.stream.take();
        run.end(failingCall);
        return reportLocation(run.stream.bytes());
    };
    std::set<std::string> sameSite;
    // All three rounds go through the same call expression, so a set that holds more than one
    // location means that something other than the site has entered it.
    for (int i = 0; i < 3; ++i) sameSite.insert(reportAt([&] { failingService(run.fatal, 76); }));
    EXPECT_EQ(sameSite.size(), 1u) << "one call site, one location";

    const std::string first = reportAt([&] { failingService(run.fatal, 76); });
    const std::string second = reportAt([&] { failingService(run.fatal, 76); });
    // The error number differs here as well, but the site alone already sets the location apart
    // from the first.
    const std::string third = reportAt([&] { failingService(run.fatal, 61); });
    EXPECT_NE(first, second);
    EXPECT_NE(first, third);
    EXPECT_NE(second, third);
    EXPECT_NE(*sameSite.begin(), first);
    // Every report names the same code block.
    EXPECT_EQ(first.substr(0, 4), second.substr(0, 4));
    EXPECT_EQ(first.substr(0, 4), sameSite.begin()->substr(0, 4));
    // The location is a function of the site alone: the same in every build and checkout, so
    // that two users' reports of one failing step can be compared.
    EXPECT_EQ(FatalError::location("/home/a/s2draw/src/converter/Converter.cpp", 57, 9), GoldenLocation);
    // The directories do not count: the full path above and the bare name give the same location.
    // Each check after this changes just one of line, column and file name.
    EXPECT_EQ(FatalError::location("Converter.cpp", 57, 9), GoldenLocation);
    EXPECT_NE(FatalError::location("Converter.cpp", 58, 9), GoldenLocation);
    EXPECT_NE(FatalError::location("Converter.cpp", 57, 10), GoldenLocation);
    EXPECT_NE(FatalError::location("RawWriter.cpp", 57, 9), GoldenLocation);
}

TEST(FatalErrorTest, EndStepsRunInTheirFixedOrderWhateverTheOrderOfHandingIn) {
    struct Case {
        const char* name;
        std::function<void(FatalError&)> end;
        EndKind kind;
    };
    const Case cases[] = {{"error", [](FatalError& f) { f.raise(76); }, EndKind::Error},
                          {"normal", [](FatalError& f) { f.endRun(); }, EndKind::Normal},
                          {"break", [](FatalError& f) { f.breakRun(); }, EndKind::Break}};
    for (const Case& c : cases) {
        EndingRun run;
        // The steps are handed in with the restoring ones first, although they run last, so an
        // implementation that kept the order of registration would fail.
        run.recordStep(EndStep::RestoreConsole, "restore console");
        run.recordStep(EndStep::RestoreDisplay, "restore display");
        run.recordStep(EndStep::CloseFiles, "close files");
        run.recordStep(EndStep::SettleDisplay, "settle display");
        run.recordStep(EndStep::WriteBack, "write back");
        run.fatal.setStep(EndStep::AbandonAnswer, [&run] {
            // Looks at the output at the moment the step runs: an answer abandoned after report
            // bytes were written is recorded as late and fails the comparison.
            run.events.push_back(run.stream.bytes().empty() ? "abandon answer" : "abandon late");
        });
        run.setPause(true);
        const RunEnd end = run.end([&] { c.end(run.fatal); });
        EXPECT_EQ(end.kind, c.kind) << c.name;
        EXPECT_EQ(run.fatal.finish(end).kind, c.kind) << c.name;
        std::vector<std::string> expected = {"abandon answer", "write back", "settle display", "close files"};
        // Position 3 is just before "close files". A break thus gives abandon answer, write back,
        // settle display, discard, close files, and then the pause's own discard and key before
        // the two restores.
        if (c.kind == EndKind::Break) expected.insert(expected.begin() + 3, "discard");
        if (c.kind != EndKind::Normal) expected.insert(expected.end(), {"discard", "key"});
        expected.insert(expected.end(), {"restore display", "restore console"});
        EXPECT_EQ(run.events, expected) << c.name;
    }
}

TEST(FatalErrorTest, PauseOnlyAfterAnErrorOrABreakWithTheConsoleAtBothEnds) {
    struct Case {
        const char* name;
        bool consoleBothEnds;
        std::function<void(FatalError&)> end;
        bool pauses;
    };
    const Case cases[] = {
        {"error at the console", true, [](FatalError& f) { f.raise(76); }, true},
        {"break at the console", true, [](FatalError& f) { f.breakRun(); }, true},
        {"normal end at the console", true, [](FatalError& f) { f.endRun(); }, false},
        {"error redirected", false, [](FatalError& f) { f.raise(76); }, false},
        {"break redirected", false, [](FatalError& f) { f.breakRun(); }, false},
    };
    for (const Case& c : cases) {
        EndingRun run;
        run.setPause(c.consoleBothEnds);
        run.fatal.finish(run.end([&] { c.end(run.fatal); }));
        const std::string prompt = "\r\nHit any key to return to system\r\n";
        const bool prompted = run.stream.bytes().find("Hit any key") != std::string::npos;
        EXPECT_EQ(prompted, c.pauses) << c.name;
        // Only "key" is counted, since "discard" also appears for a redirected break, where no
        // pause is made.
        EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "key"), c.pauses ? 1 : 0) << c.name;
        if (c.pauses) {
            EXPECT_EQ(run.stream.bytes().substr(run.stream.bytes().size() - prompt.size()), prompt) << c.name;
        }
    }
}

TEST(FatalErrorTest, BreakDiscardsTypedKeysAndFollowsTheAnswer) {
    EndingRun run;
    run.setPause(false);
    run.fatal.setStep(EndStep::AbandonAnswer, [&run] { run.events.push_back("abandon answer"); });
    run.console.writeText("Input file :name");
    run.stream.take();
    // finish is not called, so the bytes and events below come from breakRun alone.
    const RunEnd end = run.end([&] { run.fatal.breakRun(); });
    EXPECT_EQ(end.kind, EndKind::Break);
    // No line end comes before the mark, unlike an error's report: it follows the half-typed
    // answer on the same row.
    EXPECT_EQ(run.stream.bytes(), "*Break*");
    EXPECT_THAT(run.events, ElementsAre("abandon answer", "discard"));
}

// Files that fail to close: each is released before its failure is raised, so the end sequence
// starts again with the files that remain and every failure is reported once.
TEST(FatalErrorTest, CloseFailuresAreReportedOnceEachAndTheRunStillEnds) {
    struct Case {
        const char* name;
        bool normalEnd;
        std::vector<int> closeErrors;  // 0 closes cleanly
        int finalError;
    };
    const Case cases[] = {{"one bad file after a normal end", true, {0, 70}, 70},
                          {"two bad files after an error", false, {61, 0, 57}, 57},
                          {"clean closes keep the error", false, {0, 0}, 76}};
    for (const Case& c : cases) {
        EndingRun run;
        run.setPause(true);
        // A copy that the step uses up, while the case's own list stays whole for the counts
        // below.
        std::vector<int> open = c.closeErrors;
        int closeRounds = 0;
        run.fatal.setStep(EndStep::CloseFiles, [&] {
            ++closeRounds;
            while (!open.empty()) {
                const int error = open.front();
                // Taken out before raising, because raise throws out of this loop and the step is
                // called again. With {61, 0, 57}, round one raises 61, round two passes 0 and
                // raises 57, and round three finds nothing: two failures, three rounds.
                open.erase(open.begin());
                if (error != 0) failingService(run.fatal, error);
            }
        });
        const RunEnd first = run.end([&] {
            // endRun throws, so the raise below is reached only in the cases that end with an
            // error.
            if (c.normalEnd) run.fatal.endRun();
            run.fatal.raise(76);
        });
        const RunEnd last = run.fatal.finish(first);
        EXPECT_EQ(last.kind, EndKind::Error) << c.name;
        // The latest failure decides the end: 57 replaces 61, which had replaced 76, and 70 turns
        // a normal end into an error.
        EXPECT_EQ(last.errorNumber, c.finalError) << c.name;
        int failures = 0;
        for (int error : c.closeErrors) failures += error != 0;
        EXPECT_EQ(closeRounds, failures + 1) << c.name;
        const std::string& out = run.stream.bytes();
        for (int error : c.closeErrors) {
            if (error == 0) continue;
            const std::string text(errorText(error));
            // Equal positions also result when the text is missing altogether, so the next check
            // is needed to prove that it was reported.
            EXPECT_EQ(out.find(text), out.rfind(text)) << c.name << ": " << text << " reported once";
            EXPECT_NE(out.find(text), std::string::npos) << c.name;
        }
        // One key is awaited however often the end sequence started again, and also after a normal
        // end that a close failure turned into an error.
        EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "key"), 1) << c.name;
        EXPECT_EQ(out.find("Hit any key"), out.rfind("Hit any key")) << c.name;
    }
}

// A write-back that fails while a report is being prepared reports its own error; the steps that
// come before a report still run for every later report.
TEST(FatalErrorTest, FailureWhilePreparingAReportLeavesLaterReportsPrepared) {
    EndingRun run;
    int writeBacks = 0;
    run.fatal.setStep(EndStep::WriteBack, [&] {
        // Only the first write-back fails, from inside the raise of 76, so that report is given up
        // before any of its text is written.
        if (++writeBacks == 1) run.fatal.raise(61);
    });
    const RunEnd end = run.end([&] { run.fatal.raise(76); });
    EXPECT_EQ(end.errorNumber, 61);
    EXPECT_EQ(run.stream.bytes().find("Path not found"), std::string::npos);
    run.end([&] { run.fatal.raise(70); });
    // One write-back for each outer raise: the nested raise of 61 did not run the step again, and
    // the later raise of 70 did.
    EXPECT_EQ(writeBacks, 2);
}

}  // namespace
}  // namespace s2draw::test
