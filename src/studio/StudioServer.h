#pragma once
// The studio's HTTP server (cpp-httplib), on 127.0.0.1 only: every request passes the gate
// (studio/StudioGate) before anything is read of its body; then the page's files, built into the
// binary, and the API (studio/StudioApi). Every answer carries the page's Content-Security-Policy
// (its own scripts, styles and images only, no frames, no plugins), no CORS header (no other
// site's script may read an answer), and no-store (no answer lies in a cache for another to read).
// Slow clients time out: a request has some seconds to arrive and its answer to be taken, and an
// idle connection is closed.
#include <memory>
#include <optional>
#include <string>

namespace s2draw {

class StudioFile;

class StudioServer {
public:
    StudioServer(StudioFile& file, std::string token);
    ~StudioServer();
    StudioServer(const StudioServer&) = delete;
    StudioServer& operator=(const StudioServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free one the system picks): the port, or nothing.
    std::optional<int> bind(int port);

    // Serves until stop (every request taken by then answered, a save finished): false when the
    // server could not serve.
    bool serve();

    // From any thread, before serve, during it or after.
    void stop();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace s2draw
