#include "studio/StudioCommand.h"

#include <cerrno>
#include <string>
#include <thread>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/ScreenFileRead.h"
#include "commands/StandardOutput.h"
#include "base/StopRequest.h"
#include "platform/FileVersion.h"
#include "platform/HeldSignals.h"
#include "platform/WakeUp.h"
#include "studio/StudioFile.h"
#include "studio/StudioServer.h"
#include "studio/StudioToken.h"

namespace s2draw {

namespace {

constexpr std::string_view Name = "s2draw studio";

// Why the file cannot be served, or empty: a regular file that is a screen file.
std::string refusalOf(const std::string& name) {
    const auto version = fileVersionOf(name);
    if (!version) return systemReason(errno);
    if (!version->regularFile) return "is not a file; the studio edits a file in place";
    ScreenAreas areas;
    const ScreenFileRead read = readScreenAreas(name, areas);
    if (read.error != 0) return systemReason(read.error);
    if (!read.screenFile) return std::string(NotScreenFile);
    return {};
}

}  // namespace

int runStudioCommand(int argc, char** argv) {
    std::string name;
    int port = 0;
    CLI::App app{"Serves the studio of a screen file to the browser on 127.0.0.1: the picture, its tiles and\n"
                 "colours, edited with a mouse and saved as `s2draw import --in-place` saves.",
                 std::string(Name)};
    app.add_option("FILE", name, "The screen file to edit")->required()->type_name("");
    app.add_option("--port", port, "The port to listen on (default 0: a free one)")
        ->check(CLI::Range(0, 65535))
        ->type_name("N");
    app.footer("Prints one line, the address to open: http://127.0.0.1:PORT/?token=TOKEN. Serves until\n"
               "SIGINT (Ctrl+C) or SIGTERM, finishes a save in progress, then exits.\n"
               "Exit status: 0 served until stopped, 1 the file or the port cannot be served, 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return *status;

    StudioFile file(name);
    // Read under the file's watch: what the first save expects is the version looked at here.
    if (const std::string refusal = file.read(refusalOf); !refusal.empty()) return reportFailure(failureLine(name, refusal));
    const auto token = newStudioToken();
    if (!token) return reportFailure(failureLine("studio", "no random bytes for the token: " + systemReason(errno)));

    // Before any thread: every thread of the server holds the signals, and only the watcher takes them.
    HeldSignals signals;
    if (pendingSignal()) return 0;  // a signal that came before it: stopped before serving
    StudioServer server(file, *token);
    const auto bound = server.bind(port);
    if (!bound) {
        return reportFailure(failureLine("127.0.0.1:" + std::to_string(port), "cannot listen there: " + systemReason(errno)));
    }
    if (!writeToStandardOutput("http://127.0.0.1:" + std::to_string(*bound) + "/?token=" + *token + "\n")) return 1;

    WakeUp served;
    std::jthread watcher([&] {
        if (signals.wait(served) != 0) server.stop();
    });
    const bool ok = server.serve();
    served.ring();
    watcher.join();
    return ok ? 0 : 1;
}

}  // namespace s2draw
