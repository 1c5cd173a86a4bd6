// Whole runs of build/s2draw with the preview against runs without it: headless (no terminal at
// all, so the surface is kept off-screen) and on a pseudo-terminal whose output is read and
// discarded, with the terminal's queries answered as a terminal would (cursor position; device
// attributes without sixel, then with it). For the terminal runs it also counts the frames drawn
// and the time from entering the graphics screen to the finished picture's "press any key" (the
// hold, which the bench then ends with a key), as the terminal saw it.
//
//   build/bench/bench_preview_run [runs]          (default 15; medians are printed)
//
// Targets: headless within 1.2 x the run without preview; on the terminal, the added time no more
// than the frames drawn (one per 50 ms of walk plus the last, which the held picture draws at once)
// at their cost from bench_preview.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/ScreenFileBuilder.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const Prompts[] = {"Input file :", "Output file (plase add .RAW):", "Preview (1 = on, 0 = off) :",
                               ".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :"};

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string answers(const char* preview) { return std::string("IN.S2D\r\nOUT.RAW\r\n") + preview + "\r\n0\r\n"; }

double headlessRun(const std::string& program, const fs::path& work, const char* preview) {
    std::FILE* file = std::fopen((work / "answers").c_str(), "wb");
    const std::string text = answers(preview);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal
        if (chdir(work.c_str()) != 0) _exit(120);
        const int in = open("answers", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return msSince(start);
}

struct TerminalRun {
    double total = 0;
    double graphics = -1;  // from ESC [?1049h to the hold's hint
    int frames = 0;
};

TerminalRun terminalRun(const std::string& program, const fs::path& work, const char* preview, bool sixel) {
    TerminalRun result;
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    size.ws_xpixel = 800;
    size.ws_ypixel = 500;
    int master = -1;
    const auto start = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(work.c_str()) != 0) _exit(120);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("TMUX");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string typed[] = {"IN.S2D\r", "OUT.RAW\r", std::string(preview) + "\r", "0\r"};
    std::string all;  // everything the program wrote
    std::size_t positionQueries = 0;  // where the search for each unanswered thing goes on
    std::size_t attributeQueries = 0;
    std::size_t promptSearch = 0;
    std::size_t nextPrompt = 0;
    Clock::time_point entered;
    char buffer[65536];
    for (;;) {
        struct pollfd wait {master, POLLIN, 0};
        if (poll(&wait, 1, 5000) <= 0) break;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        all.append(buffer, static_cast<std::size_t>(got));
        while ((positionQueries = all.find("\x1b[6n", positionQueries)) != std::string::npos) {
            (void)!write(master, "\x1b[1;1R", 6);
            positionQueries += 4;
        }
        positionQueries = all.size() > 4 ? all.size() - 4 : 0;
        while ((attributeQueries = all.find("\x1b[c", attributeQueries)) != std::string::npos) {
            const std::string_view reply = sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
            (void)!write(master, reply.data(), reply.size());
            attributeQueries += 3;
        }
        attributeQueries = all.size() > 3 ? all.size() - 3 : 0;
        if (entered == Clock::time_point{} && all.find("\x1b[?1049h") != std::string::npos) entered = Clock::now();
        if (entered != Clock::time_point{} && result.graphics < 0 && all.find("press any key") != std::string::npos) {
            result.graphics = msSince(entered);
            (void)!write(master, " ", 1);  // the key that ends the hold
        }
        if (nextPrompt < 4) {
            const std::size_t at = all.find(Prompts[nextPrompt], promptSearch);
            if (at != std::string::npos) {
                (void)!write(master, typed[nextPrompt].data(), typed[nextPrompt].size());
                promptSearch = at + 1;
                ++nextPrompt;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    result.total = msSince(start);
    // Every frame ends by putting the cursor home for the console.
    const std::size_t from = all.find("\x1b[?1049h");
    const std::size_t to = all.find("\x1b[?1049l", from == std::string::npos ? 0 : from);
    for (std::size_t at = from; from != std::string::npos && (at = all.find("\x1b[0m\x1b[H", at)) < to; at += 7) {
        ++result.frames;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string program = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "s2draw").string();
    const fs::path work = fs::temp_directory_path() / ("s2draw-preview-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    {
        const auto file = s2draw::randomScreenFile(20261222, 2 * 1024 * 1024);
        std::FILE* out = std::fopen((work / "IN.S2D").c_str(), "wb");
        std::fwrite(file.bytes().data(), 1, file.bytes().size(), out);
        std::fclose(out);
    }

    std::vector<double> plain, preview;
    for (int i = 0; i < runs; ++i) {
        plain.push_back(headlessRun(program, work, "0"));
        preview.push_back(headlessRun(program, work, "1"));
    }
    std::printf("headless:  without preview %8.2f ms   with preview %8.2f ms   ratio %.2f\n", median(plain),
                median(preview), median(preview) / median(plain));

    for (bool sixel : {false, true}) {
        std::vector<double> without, with, graphics;
        int frames = 0;
        for (int i = 0; i < runs; ++i) {
            without.push_back(terminalRun(program, work, "0", sixel).total);
            const TerminalRun run = terminalRun(program, work, "1", sixel);
            with.push_back(run.total);
            graphics.push_back(run.graphics);
            frames = std::max(frames, run.frames);
        }
        std::printf("terminal (%s): without preview %8.2f ms   with preview %8.2f ms   added %7.2f ms   "
                    "graphics screen %7.2f ms   frames at most %d\n",
                    sixel ? "sixel" : "symbols", median(without), median(with), median(with) - median(without),
                    median(graphics), frames);
    }
    fs::remove_all(work);
    return 0;
}
