// The time from a stop signal to the end of the run, at the moments where a run waits or is busy:
// a question waiting for a key, a paste being read, a long redirected answer, the walk stalled on
// a named pipe, the "Hit any key" pause, `convert` with a worker waiting on a named pipe that
// nobody writes (with and without the progress line, whose clock is redrawn meanwhile), and `info`
// and `view` (showing "waiting for data") on such a pipe. Each
// moment is reached under a pseudo-terminal, the signal is sent, and the time until the program
// has died of it is taken.
//
// Usage: build/bench/bench_stop_latency [RUNS]   (RUNS per moment and signal, default 5)
// Target: every end within 100 ms of its signal.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "generator/ScreenFileBuilder.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"

using namespace s2draw::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

enum class Moment {
    Question, Paste, RedirectedAnswer, StalledPipe, Pause, ConvertOnSilentPipe, ConvertWithProgress, InfoOnSilentPipe,
    ViewOnSilentPipe
};
constexpr int MomentCount = 9;
constexpr const char* MomentNames[] = {"a question waiting", "a paste being read", "a 10 MB redirected answer",
                                       "the walk on a stalled pipe", "the pause", "convert on a silent pipe",
                                       "the same, progress line", "info on a silent pipe",
                                       "view on a silent pipe"};

// Whether the process holds the named pipe open (past its standard descriptors).
bool holdsOpen(pid_t pid, const std::filesystem::path& pipe) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(pipe, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == target) return true;
    }
    return false;
}

// Writes the start of a screen file into the pipe and holds it open, so that the walk stalls.
class StalledWriter {
public:
    explicit StalledWriter(std::string pipe)
        : thread_([this, pipe = std::move(pipe)] {
              int fd = -1;
              while (!stop_ && (fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0) std::this_thread::sleep_for(2ms);
              if (fd < 0) return;
              ::fcntl(fd, F_SETFL, 0);
              const std::string bytes = "SEGA SATURN SCR" + std::string(7 + 66 * 100, '\0');
              if (::write(fd, bytes.data(), bytes.size()) < 0) return;
              while (!stop_) std::this_thread::sleep_for(2ms);
              ::close(fd);
          }) {}
    ~StalledWriter() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void type(PtyProcess& run, const char* prompt, const std::string& answer) {
    if (!run.waitForText(prompt)) std::fprintf(stderr, "no prompt %s\n", prompt);
    run.type(answer + "\r");
}

// Milliseconds from the signal to the exit, or -1 when the run did not die of it.
double once(const TempDir& dir, Moment moment, int signalNumber) {
    PtyOptions options;
    options.workingDirectory = dir.path();
    if (moment == Moment::RedirectedAnswer) options.standardInput = dir / "answers";
    std::optional<StalledWriter> writer;
    if (moment == Moment::StalledPipe) writer.emplace((dir / "FIFO.S2D").string());
    const bool converting = moment == Moment::ConvertOnSilentPipe || moment == Moment::ConvertWithProgress;
    if (converting) {
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directory(dir / "out");
        options.arguments = {"convert", "-j", "4", "-d", "out", "IN.S2D", "SILENT.S2D", "OTHER.S2D"};
        if (moment == Moment::ConvertOnSilentPipe) options.standardError = dir / "stderr";
    }
    if (moment == Moment::InfoOnSilentPipe) options.arguments = {"info", "SILENT.S2D"};
    if (moment == Moment::ViewOnSilentPipe) options.arguments = {"view", "SILENT.S2D"};
    PtyProcess run(options);
    switch (moment) {
        case Moment::ViewOnSilentPipe:
            run.waitForText("waiting for data");
            break;
        case Moment::InfoOnSilentPipe:
        case Moment::ConvertOnSilentPipe:
        case Moment::ConvertWithProgress:
            for (int tries = 0; tries < 5000 && !holdsOpen(run.pid(), dir / "SILENT.S2D") && run.running(); ++tries) {
                run.pump(1ms);
            }
            run.pump(150ms);  // the progress line's clock is redrawn meanwhile
            break;
        case Moment::Question:
        case Moment::RedirectedAnswer:
            run.waitForText("Input file :");
            break;
        case Moment::Paste:
            run.waitForText("Input file :");
            run.type(std::string(200'000, 'a'));
            break;
        case Moment::StalledPipe:
        case Moment::Pause:
            type(run, "Input file :", moment == Moment::Pause ? "IN.S2D" : "FIFO.S2D");
            type(run, "Output file (plase add .RAW):", moment == Moment::Pause ? "missing/OUT.RAW" : "OUT.RAW");
            type(run, "Preview (1 = on, 0 = off) :", "0");
            type(run, ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :", "1");
            if (moment == Moment::Pause) {
                run.waitForText("Hit any key to return to system");
            } else {
                run.pump(300ms);
            }
            break;
    }
    const auto sent = Clock::now();
    run.signal(signalNumber);
    const PtyExit exit = run.waitForExit();
    const auto ended = Clock::now();
    if (exit.signal != signalNumber) return -1;
    return std::chrono::duration<double, std::milli>(ended - sent).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    TempDir dir;
    writeFile(dir / "IN.S2D", s2draw::randomScreenFile(3, 20'000).bytes());
    writeFile(dir / "OTHER.S2D", s2draw::randomScreenFile(4, 20'000).bytes());
    writeFile(dir / "answers", std::string(10'000'000, 'a'));
    if (::mkfifo((dir / "FIFO.S2D").c_str(), 0600) != 0) return 1;
    if (::mkfifo((dir / "SILENT.S2D").c_str(), 0600) != 0) return 1;

    std::printf("%-28s %-8s %10s %10s\n", "moment", "signal", "median ms", "max ms");
    bool allWithin = true;
    for (int m = 0; m < MomentCount; ++m) {
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            std::vector<double> times;
            bool lost = false;
            for (int i = 0; i < runs; ++i) {
                const double ms = once(dir, static_cast<Moment>(m), signalNumber);
                if (ms < 0) lost = true;
                times.push_back(ms);
            }
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            const double worst = times.back();
            allWithin = allWithin && !lost && worst <= 100.0;
            std::printf("%-28s %-8s %10.2f %10.2f%s\n", MomentNames[m], sigabbrev_np(signalNumber), median, worst,
                        lost ? "  (a run did not die of the signal)" : "");
        }
    }
    std::printf("target: every end within 100 ms of its signal: %s\n", allWithin ? "met" : "NOT met");
    return allWithin ? 0 : 1;
}
