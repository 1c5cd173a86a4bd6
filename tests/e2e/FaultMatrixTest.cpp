// The built program under faults from outside: outputs that cannot be written, a disk that fills
// during the walk, the input as its own output, lost standard streams, termination signals and a
// window resized during the preview. Each case checks the report, the exit (code 0, or death by
// the signal that ended it), that the terminal is as the program found it, and that the bytes
// accepted before the fault are in the output file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "converter/RawWriter.h"
#include "generator/ScreenFileBuilder.h"
#include "support/ConverterAtTerminal.h"
#include "support/PtyProcess.h"
#include "support/ReferenceImage.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view LastQuestion = ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :";
constexpr std::string_view ClosingTitle = "Open file in .RAW format - Adobe Photoshop settings :";
constexpr std::string_view HitAnyKey = "Hit any key to return to system";

// A tiny tmpfs of the test's own, for a disk that fills during the walk. Only root may mount one;
// it is always unmounted, however the test ends.
class TinyDisk {
public:
    TinyDisk(const fs::path& at, const char* size) : at_(at) {
        fs::create_directory(at_);
        const std::string options = std::string("size=") + size;
        mounted_ = ::geteuid() == 0 && ::mount("s2draw-fault", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~TinyDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// Whether strace can slow this machine's file writes down (it needs ptrace).
bool straceWorks() {
    return std::system("strace -f -o /dev/null -e trace=pwrite64 true >/dev/null 2>&1") == 0;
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
    std::string gray = referenceImage(input, OutputKind::Gray8);
    std::string colour = referenceImage(input, OutputKind::Rgb24);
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
    TinyDisk disk(dir / "disk", "96k");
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
    computeImage(file, file, OutputKind::Gray8);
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
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(dir / "OUT.RAW");
        PtyProcess run(slowWrites(150'000));
        converse(run, "OUT.RAW", 0, 1);
        ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return dotsShown(screen) > 0; }))
            << run.screen().text();
        // The converter runs under strace: the signal goes to strace's child, as a shell's kill would.
        std::ifstream children("/proc/" + std::to_string(run.pid()) + "/task/" + std::to_string(run.pid()) +
                               "/children");
        pid_t converter = 0;
        ASSERT_TRUE(children >> converter) << "the converter's process";
        ::kill(converter, signalNumber);
        const PtyExit exit = run.waitForExit();
        EXPECT_EQ(exit.signal, signalNumber) << "dies of the signal, as callers expect";
        expectTerminalRestored(run);
        const int dots = dotsShown(run.screen());
        EXPECT_LT(dots, 64) << "the walk was cut short";
        expectPixelsKept(dir / "OUT.RAW", gray, dots);
    }
}

TEST_F(FaultMatrix, AWindowResizedDuringThePreviewChangesNothingButTheScreen) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here; the walk cannot be slowed down";
    PtyProcess run(slowWrites(60'000));
    converse(run, "OUT.RAW", 1, 0);
    ASSERT_TRUE(run.waitFor([](const VtScreen& screen) { return screen.alternateScreen(); }))
        << "the preview is shown";
    for (const auto& [rows, columns] : {std::pair{40, 120}, std::pair{12, 50}, std::pair{25, 80}}) {
        run.pump(200ms);
        run.resize(rows, columns);
    }
    ASSERT_TRUE(passThePreviewHold(run));
    const PtyExit exit = run.waitForExit(20s);
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_EQ(run.screen().rowText(1), ClosingTitle) << run.screen().text();
    expectTerminalRestored(run);
    EXPECT_TRUE(readFile(dir / "OUT.RAW") == colour);
}

}  // namespace
}  // namespace s2draw::test
