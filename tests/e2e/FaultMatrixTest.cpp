// The built program under faults from outside: outputs that cannot be written, a disk that fills
// during the walk, the input as its own output, lost standard streams, termination signals at
// every moment of a run, stop and continue, named pipes that are slow or never written, and a
// window resized during the preview. Each case checks the report, the exit (code 0, or death by
// the signal that ended it), that the terminal is as the program found it, and that the bytes
// accepted before the fault are in the output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <optional>
#include <unistd.h>
#include <vector>

#include "converter/RawWriter.h"
#include "generator/ScreenFileBuilder.h"
#include "support/CommandRun.h"
#include "support/ConverterAtTerminal.h"
#include "support/PipeWriter.h"
#include "support/ProcessState.h"
#include "support/PtyProcess.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"
#include "support/TinyMount.h"
#include "support/WaitUntil.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view LastQuestion = ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :";
constexpr std::string_view ClosingTitle = "Open file in .RAW format - Adobe Photoshop settings :";
constexpr std::string_view HitAnyKey = "Hit any key to return to system";

// Whether strace can slow this machine's file writes down (it needs ptrace).
bool straceWorks() {
    return std::system("strace -f -o /dev/null -e trace=pwrite64 true >/dev/null 2>&1") == 0;
}

// The converter's process when it runs under another program (strace, a shell): its child.
pid_t converterUnder(const PtyProcess& run) { return firstChild(run.pid()); }

bool pumpUntil(PtyProcess& run, const std::function<bool()>& condition) {
    return run.waitFor([&condition](const VtScreen&) { return condition(); });
}

class FaultMatrix : public ::testing::Test {
protected:
    FaultMatrix() { writeFile(dir / "IN.S2D", input); }

    PtyOptions atTerminal() const {
        PtyOptions options;
        options.workingDirectory = dir.path();
        return options;
    }

    // Every write of the program's files waits, so that the walk lasts long enough to be hit.
    // LeakSanitizer cannot stop a traced program's threads: leaks are looked for elsewhere.
    PtyOptions slowWrites(int delayMicroseconds) const {
        PtyOptions options = atTerminal();
        options.program = "strace";
        options.arguments = {"-f", "-o", "/dev/null", "-e", "trace=pwrite64",
                             "-e", "inject=pwrite64:delay_enter=" + std::to_string(delayMicroseconds),
                             S2DRAW_BINARY};
        options.environment["ASAN_OPTIONS"] = "detect_leaks=0";
        return options;
    }

    // Types the four answers, each after its prompt.
    static void converse(PtyProcess& run, std::string_view output, int preview, int kind) {
        ASSERT_TRUE(answerQuestions(run, "IN.S2D", output, std::to_string(preview), std::to_string(kind)));
    }

    // The terminal as the program found it: line editing and echo back, the cursor shown, the
    // text screen in front.
    static void expectTerminalRestored(const PtyProcess& run) {
        const struct termios modes = run.terminalModes();
        EXPECT_TRUE(modes.c_lflag & ICANON) << "line editing is back";
        EXPECT_TRUE(modes.c_lflag & ECHO) << "echo is back";
        EXPECT_TRUE(modes.c_lflag & ISIG) << "keys give signals again";
        EXPECT_TRUE(run.screen().cursorVisible());
        EXPECT_FALSE(run.screen().alternateScreen());
    }

    // Every row of tiles shown as done is in the file exactly as in the image; past them, a byte
    // is the image's or was never written (0), since a row of tiles is written tile by tile. The
    // file grows no further than the image.
    static void expectPixelsKept(const fs::path& file, const std::string& image, int rowsDone) {
        constexpr std::size_t Header = 512;
        constexpr std::size_t TileRowBytes = 8 * 512;
        const std::string kept = readFile(file);
        const std::size_t done = Header + TileRowBytes * static_cast<std::size_t>(rowsDone);
        ASSERT_GE(kept.size(), done) << "every row of tiles shown as done is in the file";
        ASSERT_LE(kept.size(), image.size());
        EXPECT_TRUE(kept.compare(Header, done - Header, image, Header, done - Header) == 0);
        std::size_t wrong = 0;
        for (std::size_t offset = done; offset < kept.size(); ++offset) {
            if (kept[offset] != image[offset] && kept[offset] != 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0u) << "bytes that are not the image's";
    }

    static int dotsShown(const VtScreen& screen) {
        const int row = screen.rowShowing(LastQuestion);
        if (row < 0 || row + 1 >= screen.rows()) return 0;
        const std::string dots = screen.rowText(row + 1);
        return static_cast<int>(std::min(dots.find_first_not_of('.'), dots.size()));
    }

    TempDir dir;
    std::string input = randomScreenFile(3, 20'000).bytes();
    std::string gray = referenceImage(input, RawKind::Gray8);
    std::string colour = referenceImage(input, RawKind::Rgb24);
};

TEST_F(FaultMatrix, OutputsThatCannotBeWrittenEndWithTheirReport) {
    fs::create_directory(dir / "folder");
    const std::string before = "an earlier file that must stay as it is";
    writeFile(dir / "LOCKED.RAW", before);
    fs::permissions(dir / "LOCKED.RAW", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        const char* name;
        std::string output;
        std::string report;
        bool asSomeoneElse;  // root may write any file: the read-only case runs as nobody
    };
    const Case cases[] = {
        {"/dev/full", "/dev/full", "Device I/O error", false},
        {"read-only output", "LOCKED.RAW", "Path/File access error", ::geteuid() == 0},
        {"a folder as the name", "folder", "Path/File access error", false},
        {"a missing folder", "missing/OUT.RAW", "Path not found", false},
    };
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options = atTerminal();
        if (c.asSomeoneElse) {
            options.program = "setpriv";
            options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", S2DRAW_BINARY};
        }
        PtyProcess run(options);
        converse(run, c.output, 0, 1);
        ASSERT_TRUE(run.waitForText(c.report + " in module KALMO    at address ")) << run.screen().text();
        expectPauseThenExit(run);
        expectTerminalRestored(run);
    }
    EXPECT_EQ(readFile(dir / "LOCKED.RAW"), before);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(readFile(dir / "IN.S2D"), input) << "the input is only read";
}

TEST_F(FaultMatrix, ADiskThatFillsDuringTheWalkKeepsEveryPixelWritten) {
    TinyMount disk(dir / "disk", "size=96k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tiny tmpfs needs root; the full disk is not tried";
    for (const int preview : {0, 1}) {
        SCOPED_TRACE(preview == 1 ? "with the preview" : "without the preview");
        fs::remove(dir / "disk" / "OUT.RAW");
        PtyProcess run(atTerminal());
        converse(run, "disk/OUT.RAW", preview, 1);
        ASSERT_TRUE(run.waitForText("Disk full in module KALMO    at address ")) << run.screen().text();
        if (preview == 1) {
            EXPECT_TRUE(run.screen().alternateScreen()) << "the report is read on the graphics screen";
        } else {
            EXPECT_GT(dotsShown(run.screen()), 0) << "the disk filled during the walk";
        }
        expectPauseThenExit(run);
        expectTerminalRestored(run);
        expectPixelsKept(dir / "disk" / "OUT.RAW", gray, 0);
        EXPECT_GE(readFile(dir / "disk" / "OUT.RAW").size(), 64u * 1024) << "the disk was filled";
    }
}

TEST_F(FaultMatrix, TheInputAsItsOwnOutputIsConvertedAsItChanges) {
    PtyProcess run(atTerminal());
    converse(run, "IN.S2D", 0, 1);
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_TRUE(run.screen().shows("Header = 512")) << run.screen().text();
    expectTerminalRestored(run);
    // Later reads see the pixels written before them, as the one file on disk does.
    MemoryFile file{input};
    computeImage(file, file, RawKind::Gray8);
    EXPECT_TRUE(readFile(dir / "IN.S2D") == file.bytes);
}

TEST_F(FaultMatrix, LostStandardOutputIsIgnoredAndTheRunGoesOn) {
    writeFile(dir / "answers", "IN.S2D\r\nOUT.RAW\r\n0\r\n0\r\n");
    enum class Loss { Closed, BrokenPipe };
    for (const Loss loss : {Loss::Closed, Loss::BrokenPipe}) {
        SCOPED_TRACE(loss == Loss::Closed ? "closed" : "broken pipe");
        fs::remove(dir / "OUT.RAW");
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);  // nobody will ever read: every write meets a broken pipe
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setsid();  // no controlling terminal: nothing is shown anywhere
            ::signal(SIGPIPE, SIG_DFL);
            if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
            const int answers = ::open("answers", O_RDONLY);
            ::dup2(answers, STDIN_FILENO);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDERR_FILENO);
            if (loss == Loss::Closed) {
                ::close(STDOUT_FILENO);
            } else {
                ::dup2(pipeEnds[1], STDOUT_FILENO);
            }
            for (int fd = 3; fd < 64; ++fd) ::close(fd);
            ::execl(S2DRAW_BINARY, S2DRAW_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "died of signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(readFile(dir / "OUT.RAW") == colour) << "the whole image is written";
        EXPECT_EQ(readFile(dir / "IN.S2D"), input) << "no console text landed in the input";
    }
}

// The commands, unlike the dialogue, fail when what they were asked for cannot be written, and say
// why.
TEST_F(FaultMatrix, ACommandsStandardOutputThatCannotBeWrittenIsReported) {
    for (const char* arguments : {"info --json IN.S2D", "info IN.S2D IN.S2D", "convert -o - IN.S2D", "convert --help",
                                  "info --help", "view --help", "--help", "--version"}) {
        SCOPED_TRACE(arguments);
        const CommandRun run = runCommand(dir, std::string(arguments) + " >/dev/full");
        EXPECT_EQ(run.errors, "s2draw: standard output: No space left on device\n");
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST_F(FaultMatrix, ClosedStandardOutputAtATerminalLeavesTheTerminalAsItWas) {
    writeFile(dir / "answers", "IN.S2D\r\nOUT.RAW\r\n0\r\n1\r\n");
    PtyOptions options = atTerminal();
    options.program = "/bin/sh";
    options.arguments = {"-c", "exec \"$0\" <answers >&-", S2DRAW_BINARY};
    PtyProcess run(options);
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    expectTerminalRestored(run);
    EXPECT_TRUE(readFile(dir / "OUT.RAW") == gray);
    EXPECT_EQ(readFile(dir / "IN.S2D"), input);
}

TEST_F(FaultMatrix, ClosedStandardInputEndsAtTheFirstQuestion) {
    PtyOptions options = atTerminal();
    options.program = "/bin/sh";
    options.arguments = {"-c", "exec \"$0\" <&-", S2DRAW_BINARY};
    PtyProcess run(options);
    ASSERT_TRUE(run.waitForText("Input past end of file in module KALMO    at address ")) << run.screen().text();
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_FALSE(run.screen().shows(HitAnyKey)) << "with standard input redirected there is no pause";
    expectTerminalRestored(run);
    EXPECT_EQ(readFile(dir / "IN.S2D"), input);
}

TEST_F(FaultMatrix, TerminationSignalsDuringTheWalkKeepTheBytesWritten) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here; the walk cannot be slowed down";
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(dir / "OUT.RAW");
        PtyProcess run(slowWrites(150'000));
        converse(run, "OUT.RAW", 0, 1);
        ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return dotsShown(screen) > 0; }))
            << run.screen().text();
        // The converter runs under strace: the signal goes to strace's child, as a shell's kill would.
        const pid_t converter = converterUnder(run);
        ASSERT_GT(converter, 0) << "the converter's process";
        ::kill(converter, signalNumber);
        const PtyExit exit = run.waitForExit();
        EXPECT_EQ(exit.signal, signalNumber) << "dies of the signal, as callers expect";
        expectTerminalRestored(run);
        const int dots = dotsShown(run.screen());
        EXPECT_LT(dots, 64) << "the walk was cut short";
        expectPixelsKept(dir / "OUT.RAW", gray, dots);
    }
}

TEST_F(FaultMatrix, AFileSizeLimitEndsWithDiskFull) {
    PtyOptions options = atTerminal();
    options.program = "prlimit";
    options.arguments = {"--fsize=512", S2DRAW_BINARY};  // not one pixel fits
    PtyProcess run(options);
    converse(run, "OUT.RAW", 0, 1);
    ASSERT_TRUE(run.waitForText("Disk full in module KALMO    at address ")) << run.screen().text();
    expectPauseThenExit(run);
    expectTerminalRestored(run);
}

// SIGTSTP at a question: under a job-control shell the converter stops with the terminal given
// back, and after fg (the shell's read of a line typed by the test, then fg) it takes raw mode
// back and draws the answer again. Where no shell controls its process group the kernel drops
// the stop, and the run goes on as it was.
TEST_F(FaultMatrix, StoppedAtAQuestionAndContinuedTheAnswerGoesOn) {
    for (const bool jobControl : {true, false}) {
        SCOPED_TRACE(jobControl ? "under a job-control shell" : "in a process group that no shell controls");
        fs::remove(dir / "OUT.RAW");
        PtyOptions options = atTerminal();
        if (jobControl) {
            options.program = "bash";
            options.arguments = {"-mc", "\"$0\"; read -r line; fg", S2DRAW_BINARY};
        }
        PtyProcess run(options);
        ASSERT_TRUE(run.waitForText("Input file :"));
        run.type("IN.S2");
        ASSERT_TRUE(run.waitForText("Input file :IN.S2"));
        const pid_t converter = jobControl ? converterUnder(run) : run.pid();
        ASSERT_GT(converter, 0);
        ::kill(converter, SIGTSTP);
        if (jobControl) {
            ASSERT_TRUE(pumpUntil(run, [&] { return processState(converter) == 'T'; })) << "the converter stops";
            ASSERT_TRUE(run.waitUntilIdle()) << "the shell reads its line, after all that the converter wrote";
            expectTerminalRestored(run);
            run.type("\n");  // the shell's read ends: fg
        } else {
            ASSERT_TRUE(waitUntil([converter] { return !signalPending(converter, SIGTSTP); })) << "the stop is taken";
        }
        ASSERT_TRUE(pumpUntil(run, [&] { return !(run.terminalModes().c_lflag & ICANON); })) << "raw mode is back";
        // Under the shell, the prompt and the answer are drawn again below what the shell wrote.
        const auto redrawn = [&run, jobControl] {
            int rows = 0;
            for (int row = 0; row < run.screen().rows(); ++row) {
                if (run.screen().rowText(row) == "Input file :IN.S2") ++rows;
            }
            return rows == (jobControl ? 2 : 1);
        };
        EXPECT_TRUE(pumpUntil(run, redrawn)) << run.screen().text();
        run.type("D\r");
        ASSERT_TRUE(run.waitForText("Info for      IN.S2D")) << "the answer typed before the stop counts";
        for (const auto& [prompt, answer] : {std::pair{"Output file (plase add .RAW):", "OUT.RAW\r"},
                                             std::pair{"Preview (1 = on, 0 = off) :", "0\r"},
                                             std::pair{LastQuestion.data(), "1\r"}}) {
            ASSERT_TRUE(run.waitForText(prompt)) << run.screen().text();
            run.type(answer);
        }
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.exitCode, 0);
        EXPECT_TRUE(readFile(dir / "OUT.RAW") == gray);
        expectTerminalRestored(run);
    }
}

// SIGTSTP during the preview, with the walk held up by a slow named pipe: the text screen is back
// while the converter is stopped, the preview's screen after fg, and the run then completes.
TEST_F(FaultMatrix, StoppedDuringThePreviewTheGraphicsScreenComesBackAfterFg) {
    ASSERT_EQ(::mkfifo((dir / "FIFO.S2D").c_str(), 0600), 0);
    std::optional<PipeWriter> writer;
    writer.emplace(dir / "FIFO.S2D", std::vector<PipeWriter::Piece>{{"SEGA SATURN SCR" + std::string(600, '\0')}}, true);
    PtyOptions options = atTerminal();
    options.program = "bash";
    options.arguments = {"-mc", "\"$0\"; read -r line; fg", S2DRAW_BINARY};
    PtyProcess run(options);
    ASSERT_TRUE(answerQuestions(run, "FIFO.S2D", "OUT.RAW", "1", "1"));
    ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return screen.alternateScreen(); })) << "the preview is shown";
    const pid_t converter = converterUnder(run);
    ASSERT_GT(converter, 0);
    ::kill(converter, SIGTSTP);
    ASSERT_TRUE(pumpUntil(run, [&] { return processState(converter) == 'T'; })) << "the converter stops";
    ASSERT_TRUE(run.waitUntilIdle()) << "the shell reads its line, after all that the converter wrote";
    expectTerminalRestored(run);

    run.type("\n");  // fg
    EXPECT_TRUE(run.waitFor([](const VtScreen& screen) { return screen.alternateScreen() && !screen.cursorVisible(); }))
        << "the preview's screen is back";
    EXPECT_FALSE(run.terminalModes().c_lflag & ICANON) << "raw mode is back";
    writer.reset();  // the writer closes: the rest of the input reads as 0
    EXPECT_TRUE(passThePreviewHold(run, converter));
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_TRUE(run.screen().shows(ClosingTitle)) << run.screen().text();
    expectTerminalRestored(run);
}

// Where keys are read, Ctrl+C is a key, not SIGINT: typed ahead of the first prompt it is the
// first answer's break, and at the pause it is the key that ends it.
TEST_F(FaultMatrix, CtrlCIsAKeyWhereKeysAreRead) {
    enum class Where { TypedAheadOfTheFirstPrompt, PauseAfterAReport, PauseAfterABreak };
    const std::pair<Where, const char*> places[] = {{Where::TypedAheadOfTheFirstPrompt, "typed ahead of the first prompt"},
                                                    {Where::PauseAfterAReport, "the pause after a report"},
                                                    {Where::PauseAfterABreak, "the pause after a break"}};
    for (const auto& [where, name] : places) {
        SCOPED_TRACE(name);
        PtyOptions options = atTerminal();
        options.answerQueries = where != Where::TypedAheadOfTheFirstPrompt;
        PtyProcess run(options);
        switch (where) {
            case Where::TypedAheadOfTheFirstPrompt:
                ASSERT_TRUE(run.waitForOutput("\x1b[6n"));
                run.type("IN\x03");
                run.type("\x1b[1;1R");
                ASSERT_TRUE(run.waitForText("Input file :IN*Break*")) << run.screen().text();
                break;
            case Where::PauseAfterAReport:
                ASSERT_TRUE(answerQuestions(run, "IN.S2D", "missing/OUT.RAW", "0", "1"));
                break;
            case Where::PauseAfterABreak:
                ASSERT_TRUE(run.waitForText("Input file :"));
                run.type("IN\x03\x03");  // a held Ctrl+C repeats: the repeat, typed ahead, is dropped
                ASSERT_TRUE(run.waitForText("Input file :IN*Break*")) << run.screen().text();
                break;
        }
        ASSERT_TRUE(run.waitForText(HitAnyKey));
        ASSERT_TRUE(run.waitUntilIdle()) << "past the pause's first moment, whose keys are dropped";
        run.type("\x03");
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited) << "died of signal " << exit.signal;
        EXPECT_EQ(exit.exitCode, 0);
        expectTerminalRestored(run);
    }
}

// A signal that was ignored when the program started (nohup, a script's background job) stays
// ignored: the run goes on to its end.
TEST_F(FaultMatrix, ASignalIgnoredAtStartStaysIgnored) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(dir / "OUT.RAW");
        PtyOptions options = atTerminal();
        options.program = "/bin/sh";
        options.arguments = {"-c", "trap '' " + std::string(sigabbrev_np(signalNumber)) + "; exec \"$0\"",
                             S2DRAW_BINARY};
        PtyProcess run(options);
        ASSERT_TRUE(run.waitForText("Input file :"));
        run.signal(signalNumber);
        converse(run, "OUT.RAW", 0, 1);
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.exitCode, 0);
        EXPECT_TRUE(readFile(dir / "OUT.RAW") == gray);
        expectTerminalRestored(run);
    }
}

// Signals that the run survives (a continue, a resize) interrupt a read of redirected input; the
// input goes on after them.
TEST_F(FaultMatrix, ASignalDuringARedirectedReadIsNotTheEndOfTheInput) {
    ASSERT_EQ(::mkfifo((dir / "answers").c_str(), 0600), 0);
    PipeWriter writer(dir / "answers", {{"IN.S2D\r\n", PipeWriter::Then::WaitForRelease}, {"OUT.RAW\r\n0\r\n1\r\n"}},
                      false);
    PtyOptions options = atTerminal();
    options.standardInput = dir / "answers";
    PtyProcess run(options);
    ASSERT_TRUE(run.waitForText("Output file (plase add .RAW):"));
    for (const int signalNumber : {SIGCONT, SIGWINCH, SIGCONT}) {
        // Each signal comes while the read of the next answer waits, and is taken before the next.
        ASSERT_TRUE(run.waitUntilIdle()) << "the read of the second answer waits";
        run.signal(signalNumber);
        ASSERT_TRUE(waitUntil([&run, signalNumber] { return !signalPending(run.pid(), signalNumber); }));
    }
    writer.release();
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_FALSE(run.screen().shows("Input past end of file")) << run.screen().text();
    EXPECT_TRUE(readFile(dir / "OUT.RAW") == gray);
}

// The input as a named pipe: read until the bytes asked for have come or the writer has closed it.
TEST_F(FaultMatrix, NamedPipesAreReadToTheirEnd) {
    const std::string start = "SEGA SATURN SCR" + std::string(7, '\0');
    struct Case {
        const char* name;
        std::optional<std::vector<PipeWriter::Piece>> writes;  // none: no writer ever comes
    };
    const Case cases[] = {
        {"a short file, then closed", std::vector<PipeWriter::Piece>{{start + std::string(100, '\0')}}},
        {"a writer that pauses after 5 bytes",
         std::vector<PipeWriter::Piece>{{"SEGA ", PipeWriter::Then::WaitUntilRead},
                                        {start.substr(5), PipeWriter::Then::WaitUntilRead},
                                        {std::string(5000, '\0')}}},
        {"no writer yet, then Ctrl+C", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "FIFO.S2D");
        fs::remove(dir / "OUT.RAW");
        ASSERT_EQ(::mkfifo((dir / "FIFO.S2D").c_str(), 0600), 0);
        std::optional<PipeWriter> writer;
        if (c.writes) writer.emplace(dir / "FIFO.S2D", *c.writes, false);
        PtyProcess run(atTerminal());
        if (!c.writes) {
            ASSERT_TRUE(run.waitForText("Input file :"));
            run.type("FIFO.S2D\r");
            ASSERT_TRUE(run.waitForText("Info for      FIFO.S2D"));
            EXPECT_TRUE(run.waitUntilIdle()) << "the run waits for a writer";
            run.type("\x03");
            const PtyExit exit = run.waitForExit();
            EXPECT_EQ(exit.signal, SIGINT);
            expectTerminalRestored(run);
            continue;
        }
        ASSERT_TRUE(answerQuestions(run, "FIFO.S2D", "OUT.RAW", "0", "1"));
        const PtyExit exit = run.waitForExit();
        EXPECT_TRUE(exit.exited);
        EXPECT_EQ(exit.exitCode, 0);
        EXPECT_TRUE(run.screen().shows("Header = 512")) << run.screen().text();
        EXPECT_EQ(readFile(dir / "OUT.RAW"), std::string(512 + 512 * 512, '\0')) << "past the end, bytes read as 0";
        expectTerminalRestored(run);
    }
}

// A named pipe carries a file: the dialogue gives the same transcript and the same image as for
// the file itself, whatever order its reads take. The run takes from the pipe only what the picture
// reaches, so a writer that goes on sending after the file (here 32 MB of zeros, then holding the
// pipe open) neither holds the run up nor changes it.
TEST_F(FaultMatrix, ANamedPipeGivesWhatTheFileGives) {
    ScreenFileBuilder farColours(ScreenLayout{64, 8768, ScreenFileBuilder::ColorFieldLimit - 600});
    for (int tile = 0; tile < 64 * 64; ++tile) {
        farColours.setMapEntry(tile % 64, tile / 64, static_cast<MapEntry>(tile % 300));
    }
    for (int word = 0; word < 300; ++word) {
        TilePattern pattern;
        for (int i = 0; i < PatternBytes; ++i) pattern[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word + i);
        farColours.setPattern(static_cast<MapEntry>(word), pattern);
    }
    for (int entry = 0; entry < 256; ++entry) {
        farColours.setColor(static_cast<std::uint8_t>(entry), static_cast<ColorWord>(entry * 129));
    }
    struct Case {
        const char* name;
        std::string file;
        std::string after;  // sent after the file
        bool holdOpen;
    } cases[] = {
        {"the demo, then closed", readFile(S2DRAW_SOURCE_DIR "/samples/demo.s2d"), "", false},
        {"colours near 16 MB, and a writer that goes on", farColours.bytes(), std::string(32 << 20, '\0'), true},
    };
    fs::create_directory(dir / "piped");
    ASSERT_EQ(::mkfifo((dir / "piped" / "IN.S2D").c_str(), 0600), 0);
    for (const Case& c : cases) {
        for (const char* kind : {"0", "1"}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", kind " << kind);
            writeFile(dir / "IN.S2D", c.file);
            writeFile(dir / "answers", "IN.S2D\r\nOUT.RAW\r\n0\r\n" + std::string(kind) + "\r\n");
            std::string transcript[2];
            std::string image[2];
            for (const bool piped : {false, true}) {
                const fs::path folder = piped ? dir / "piped" : dir.path();
                fs::remove(folder / "OUT.RAW");
                std::optional<PipeWriter> writer;
                if (piped) writer.emplace(folder / "IN.S2D", std::vector<PipeWriter::Piece>{{c.file + c.after}}, c.holdOpen);
                PtyOptions options = atTerminal();
                options.workingDirectory = folder;
                options.standardInput = dir / "answers";
                options.standardOutput = dir / "dialogue.txt";
                PtyProcess run(options);
                const PtyExit exit = run.waitForExit();
                EXPECT_TRUE(exit.exited);
                EXPECT_EQ(exit.exitCode, 0);
                transcript[piped] = readFile(dir / "dialogue.txt");
                image[piped] = readFile(folder / "OUT.RAW");
            }
            EXPECT_EQ(transcript[true], transcript[false]);
            EXPECT_NE(transcript[true].find("Header = "), std::string::npos) << transcript[true];
            EXPECT_TRUE(image[true] == image[false]) << "the same image";
        }
    }
}

// The moments at which a stop request must end the run promptly, however busy the run is.
enum class Moment {
    StartUp,                     // the cursor position query waits for its reply
    QuestionWithKeysWaiting,     // a paste is still being read at the first question
    LongRedirectedAnswer,        // 10 MB of one answer from a file
    WalkOnStalledPipe,           // the input is a named pipe whose writer stalls mid-walk
    WalkOnStalledPipeWithPreview,
    WalkIntoUnreadPipe,          // the output is a named pipe that nobody reads
    Pause,                       // "Hit any key" after a report
};

std::string momentName(const ::testing::TestParamInfo<Moment>& info) {
    switch (info.param) {
        case Moment::StartUp: return "StartUp";
        case Moment::QuestionWithKeysWaiting: return "QuestionWithKeysWaiting";
        case Moment::LongRedirectedAnswer: return "LongRedirectedAnswer";
        case Moment::WalkOnStalledPipe: return "WalkOnStalledPipe";
        case Moment::WalkOnStalledPipeWithPreview: return "WalkOnStalledPipeWithPreview";
        case Moment::WalkIntoUnreadPipe: return "WalkIntoUnreadPipe";
        case Moment::Pause: return "Pause";
    }
    return "?";
}

class StopAtEveryMoment : public FaultMatrix, public ::testing::WithParamInterface<Moment> {
protected:
    static constexpr int TypedBreak = 0;  // Ctrl+C typed at the keyboard in place of a signal
    static constexpr int TilesFed = 300;
    static constexpr char Untouched = '\xAA';
    static constexpr std::size_t ExistingSize = 512 + 512 * 512 + 100;

    static bool onTheWalk(Moment moment) {
        return moment == Moment::WalkOnStalledPipe || moment == Moment::WalkOnStalledPipeWithPreview ||
               moment == Moment::WalkIntoUnreadPipe;
    }
    static bool readsAStalledPipe(Moment moment) { return onTheWalk(moment) && moment != Moment::WalkIntoUnreadPipe; }

    // The start of a screen file whose places are all 0: the map from position 37, every pattern
    // at 53 and the colour table at 17 lie within the map words of the first TilesFed tiles (300
    // reach past the colour table's end), and the next tile's map word never comes.
    static std::string stalledStream() { return "SEGA SATURN SCR" + std::string(36 - 15 + 2 * TilesFed, '\0'); }

    // The existing output: every byte that the walk does not write keeps its value; the tiles
    // converted before the stall are 0 and must be in the file.
    void expectStalledWalkKept() const {
        const std::string kept = readFile(dir / "OUT.RAW");
        ASSERT_EQ(kept.size(), ExistingSize) << "the file neither grew nor shrank";
        EXPECT_EQ(kept.substr(0, 512), std::string(512, Untouched)) << "the leading area is not written";
        EXPECT_EQ(std::count(kept.begin(), kept.end(), '\0'), 64 * TilesFed)
            << "every pixel converted before the stall reached the file";
        EXPECT_EQ(std::count(kept.begin(), kept.end(), Untouched), static_cast<long>(ExistingSize) - 64 * TilesFed);
    }
};

TEST_P(StopAtEveryMoment, EndsPromptlyByTheSignalWithTheTerminalRestored) {
    const Moment moment = GetParam();
    std::vector<int> stops = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    if (onTheWalk(moment)) stops.push_back(TypedBreak);
    if (moment == Moment::LongRedirectedAnswer) writeFile(dir / "answers", std::string(10'000'000, 'a'));
    if (readsAStalledPipe(moment)) {
        ASSERT_EQ(::mkfifo((dir / "FIFO.S2D").c_str(), 0600), 0);
    }
    if (moment == Moment::WalkIntoUnreadPipe) {
        ASSERT_EQ(::mkfifo((dir / "FIFO.RAW").c_str(), 0600), 0);
    }
    const bool preview = moment == Moment::WalkOnStalledPipeWithPreview;
    for (const int stop : stops) {
        SCOPED_TRACE(stop == TypedBreak ? "Ctrl+C typed" : strsignal(stop));
        PtyOptions options = atTerminal();
        std::optional<PipeWriter> writer;
        if (moment == Moment::StartUp) options.answerQueries = false;
        if (moment == Moment::LongRedirectedAnswer) options.standardInput = dir / "answers";
        if (readsAStalledPipe(moment)) {
            writeFile(dir / "OUT.RAW", std::string(ExistingSize, Untouched));
            writer.emplace(dir / "FIFO.S2D", std::vector<PipeWriter::Piece>{{stalledStream()}}, true);
        }
        PtyProcess run(options);
        switch (moment) {
            case Moment::StartUp:
                ASSERT_TRUE(run.waitForOutput("\x1b[6n")) << "the cursor position is asked";
                break;
            case Moment::QuestionWithKeysWaiting:
                ASSERT_TRUE(run.waitForText("Input file :"));
                run.type(std::string(200'000, 'a'));
                break;
            case Moment::LongRedirectedAnswer:
                ASSERT_TRUE(run.waitForText("Input file :"));
                break;
            case Moment::WalkIntoUnreadPipe:
                ASSERT_TRUE(answerQuestions(run, "IN.S2D", "FIFO.RAW", "0", "1"));
                ASSERT_TRUE(run.waitUntilIdle()) << "the pipe fills, then the walk waits for a reader";
                break;
            case Moment::WalkOnStalledPipe:
            case Moment::WalkOnStalledPipeWithPreview:
                ASSERT_TRUE(answerQuestions(run, "FIFO.S2D", "OUT.RAW", preview ? "1" : "0", "1"));
                ASSERT_TRUE(run.waitFor([preview](const VtScreen& screen) {
                    return preview ? screen.alternateScreen() : dotsShown(screen) > 0;
                })) << run.screen().text();
                ASSERT_TRUE(run.waitUntilIdle()) << "on to the stall: the walk waits for the rest of the input";
                break;
            case Moment::Pause:
                ASSERT_TRUE(answerQuestions(run, "IN.S2D", "missing/OUT.RAW", "0", "1"));
                ASSERT_TRUE(run.waitForText(HitAnyKey));
                break;
        }
        ASSERT_TRUE(run.running()) << run.screen().text();
        if (stop == TypedBreak) {
            run.type("\x03");
        } else {
            run.signal(stop);
        }
        const PtyExit exit = run.waitForExit();
        EXPECT_FALSE(exit.timedOut) << "the stop request was lost";
        EXPECT_EQ(exit.signal, stop == TypedBreak ? SIGINT : stop) << "dies of the signal, as callers expect";
        expectTerminalRestored(run);
        writer.reset();
        if (readsAStalledPipe(moment)) expectStalledWalkKept();
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, StopAtEveryMoment,
                         ::testing::Values(Moment::StartUp, Moment::QuestionWithKeysWaiting,
                                           Moment::LongRedirectedAnswer, Moment::WalkOnStalledPipe,
                                           Moment::WalkOnStalledPipeWithPreview, Moment::WalkIntoUnreadPipe,
                                           Moment::Pause),
                         momentName);

// A crash, or a signal whose default is to end the process, puts the screen right too: here the
// keyboard is a file and only the screen was changed (the preview).
TEST_F(FaultMatrix, SignalsThatKillPutEveryTerminalRightFirst) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here; the walk cannot be slowed down";
    writeFile(dir / "answers", "IN.S2D\r\nOUT.RAW\r\n1\r\n1\r\n");
    for (const int signalNumber : {SIGSEGV, SIGABRT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        PtyOptions options = slowWrites(100'000);
        options.standardInput = dir / "answers";
        options.environment["ASAN_OPTIONS"] = "detect_leaks=0:handle_segv=0:handle_abort=0";
        PtyProcess run(options);
        ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return screen.alternateScreen(); }))
            << "the preview is shown";
        const pid_t converter = converterUnder(run);
        ASSERT_GT(converter, 0);
        ::kill(converter, signalNumber);
        const PtyExit exit = run.waitForExit();
        EXPECT_EQ(exit.signal, signalNumber);
        expectTerminalRestored(run);
    }
}

TEST_F(FaultMatrix, AWindowResizedDuringThePreviewChangesNothingButTheScreen) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here; the walk cannot be slowed down";
    PtyProcess run(slowWrites(60'000));
    converse(run, "OUT.RAW", 1, 0);
    ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return screen.alternateScreen(); }))
        << "the preview is shown";
    // Each resize once the preview has drawn since the last one.
    for (const auto& [rows, columns] : {std::pair{40, 120}, std::pair{12, 50}, std::pair{25, 80}}) {
        const std::size_t drawn = run.output().size();
        ASSERT_TRUE(run.waitFor([&run, drawn](const VtScreen&) { return run.output().size() > drawn; }));
        run.resize(rows, columns);
    }
    ASSERT_TRUE(passThePreviewHold(run, converterUnder(run)));
    const PtyExit exit = run.waitForExit(20s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(run.screen().rowText(1), ClosingTitle) << run.screen().text();
    expectTerminalRestored(run);
    EXPECT_TRUE(readFile(dir / "OUT.RAW") == colour);
}

}  // namespace
}  // namespace s2draw::test
