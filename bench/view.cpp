// What s2draw view costs on a pseudo-terminal, in each drawing mode at 80 x 25 and 200 x 60 (cells of
// 10 x 20 pixels, told with the window size): the time from starting the program to its first
// complete frame (the status row ends each frame's one write), and the redraw after a zoom (+) and
// after a pan (Right), then the tile inspector switched on (i) and its cursor moved (l), each from
// the key to the new status row. The pty's output is read and
// thrown away as fast as it comes, as a quick terminal would take it.
//
//   build/bench/bench_view [runs] [screen file]     (default 15, samples/demo.s2d; medians)
//
// Target: the first frame within the cost of a preview frame (bench_preview) plus 10 ms; a zoom or
// pan redraw no dearer than one frame.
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

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ViewRun {
    double firstFrame = -1;
    double zoom = -1;
    double pan = -1;
    double inspect = -1;
    double move = -1;
    std::size_t frameBytes = 0;
};

// Reads until the output holds text past `from`; false when the program went quiet for 5 s.
bool readUntil(int master, std::string& all, std::string_view text, std::size_t from) {
    char buffer[1 << 16];
    while (all.find(text, from) == std::string::npos) {
        struct pollfd wait {master, POLLIN, 0};
        if (poll(&wait, 1, 5000) <= 0) return false;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) return false;
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

ViewRun viewRun(const std::string& program, const std::string& file, const char* mode, int rows, int columns) {
    ViewRun result;
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(columns * 10);
    size.ws_ypixel = static_cast<unsigned short>(rows * 20);
    int master = -1;
    const auto start = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        unsetenv("TMUX");
        // An empty name shows no picture: what starting and the status row cost alone.
        execl(program.c_str(), program.c_str(), "view", "--mode", mode, file.empty() ? "/nonexistent" : file.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string all;
    if (readUntil(master, all, file.empty() ? "[1/1]" : "zoom 1x", 0)) {
        result.firstFrame = msSince(start);
        result.frameBytes = all.size();
        std::size_t from = all.size();
        auto keyToFrame = [&](std::string_view key, std::string_view shown) {
            const auto pressed = Clock::now();
            (void)!write(master, key.data(), key.size());
            if (!readUntil(master, all, shown, from)) return -1.0;
            from = all.size();
            return msSince(pressed);
        };
        result.zoom = keyToFrame("+", "zoom 2x");
        result.pan = keyToFrame("\x1b[C", "zoom 2x at ");
        result.inspect = keyToFrame("i", "tile ");
        result.move = keyToFrame("l", "tile ");
    }
    (void)!write(master, "q", 1);
    char buffer[1 << 16];
    while (read(master, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string file = argc > 2 ? argv[2] : "samples/demo.s2d";
    const std::string program = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "s2draw").string();
    if (!fs::exists(file)) {
        std::fprintf(stderr, "bench_view: no %s (run it from the project's folder, or name a screen file)\n",
                     file.c_str());
        return 1;
    }
    std::printf("%-8s %-11s %14s %12s %12s %12s %12s %12s\n", "terminal", "mode", "first frame", "zoom", "pan",
                "inspect", "move", "KB/frame");
    {
        std::vector<double> start;
        for (int i = 0; i < runs; ++i) start.push_back(viewRun(program, "", "symbols", 25, 80).firstFrame);
        std::printf("%-8s %-11s %11.2f ms   (a missing file: the start and the status row alone)\n", "80x25",
                    "no picture", median(start));
    }
    for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{60, 200}}) {
        for (const char* mode : {"sixel", "kitty", "symbols", "symbols256", "symbols16"}) {
            std::vector<double> first, zoom, pan, inspect, move;
            std::size_t bytes = 0;
            for (int i = 0; i < runs; ++i) {
                const ViewRun run = viewRun(program, file, mode, rows, columns);
                first.push_back(run.firstFrame);
                zoom.push_back(run.zoom);
                pan.push_back(run.pan);
                inspect.push_back(run.inspect);
                move.push_back(run.move);
                bytes = run.frameBytes;
            }
            const std::string terminal = std::to_string(columns) + "x" + std::to_string(rows);
            std::printf("%-8s %-11s %11.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %12.1f\n", terminal.c_str(), mode,
                        median(first), median(zoom), median(pan), median(inspect), median(move),
                        static_cast<double>(bytes) / 1024.0);
        }
    }
    return 0;
}
