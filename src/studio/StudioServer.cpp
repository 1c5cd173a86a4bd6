#include "studio/StudioServer.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/Messages.h"
#include "platform/ListeningSocket.h"
#include "studio/PageFiles.h"
#include "studio/StudioApi.h"
#include "studio/StudioGate.h"

namespace s2draw {

namespace {

constexpr const char* ContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; connect-src 'self'; "
    "object-src 'none'; base-uri 'none'; frame-ancestors 'none'";

// Each read of a request and each write of its answer: a client that stops for longer is let go
// (a 64 MB body crosses the loopback in a fraction of a second). An idle connection is kept for a
// moment only: a stop waits for it.
constexpr time_t ReadTimeoutSeconds = 5;
constexpr time_t WriteTimeoutSeconds = 5;
constexpr time_t KeepAliveSeconds = 2;
constexpr std::size_t KeepAliveRequests = 100;

void answer(httplib::Response& response, const StudioAnswer& answer) {
    response.status = answer.status;
    response.set_content(answer.body, std::string(answer.contentType));
}

void refuse(httplib::Response& response, int status, std::string_view why) {
    response.status = status;
    response.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
}

}  // namespace

struct StudioServer::Parts {
    Parts(StudioFile& file, std::string secret) : api(file), token(std::move(secret)) {}

    httplib::Server server;
    StudioApi api;
    std::string token;
    std::optional<StudioGate> gate;  // once the port is known

    std::mutex mutex;
    bool stopAsked = false;
    bool starting = false;
    std::atomic<bool> ended{false};

    // Whether the request may go on; when not, response holds the refusal.
    bool admit(const httplib::Request& request, httplib::Response& response) {
        // Copies: the request's accessors give values, the gate looks at views of them.
        const std::string host = request.get_header_value("Host");
        const std::string queryToken = request.get_param_value("token");
        const std::string cookies = request.get_header_value("Cookie");
        const std::string authorization = request.get_header_value("Authorization");
        const std::string length = request.get_header_value("Content-Length");
        const RequestHeaders headers{.host = host,
                                     .hostCount = request.get_header_value_count("Host"),
                                     .queryToken = queryToken,
                                     .cookies = cookies,
                                     .authorization = authorization,
                                     .contentLength = length};
        // Answers go out as they are: the library would compress the page's files and the JSON
        // answers with Brotli at every request, which takes up to 10 ms a file, far longer than the
        // loopback (or a tunnel) takes to carry them. The request is the library's own object, not
        // a constant one: only the handler's view of it is.
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        switch (gate->check(headers)) {
            case GateVerdict::Pass: return true;
            case GateVerdict::Forbidden:
                refuse(response, 403, "Forbidden: open the address that `s2draw studio` printed");
                return false;
            case GateVerdict::TooLarge:
                refuse(response, 413, "Payload too large: the studio takes at most 64 MB");
                return false;
        }
        return false;
    }

    void get(const httplib::Request& request, httplib::Response& response) {
        const std::string_view path = request.path;
        if (path.starts_with("/api/")) {
            if (auto reply = api.get(path.substr(5))) return answer(response, *reply);
            return refuse(response, 404, "Not found");
        }
        const PageFile* file = findPageFile(path);
        if (!file) return refuse(response, 404, "Not found");
        // The page's address holds the token: the page's own requests carry it as the cookie.
        if (file->name == "index.html" && request.has_param("token")) {
            response.set_header("Set-Cookie", gate->tokenCookie());
        }
        response.status = 200;
        response.set_content(reinterpret_cast<const char*>(file->bytes.data()), file->bytes.size(),
                             std::string(pageContentType(file->name)));
    }

    void import(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
        // A body sent in chunks has no length to refuse it by: it is counted as it comes.
        std::size_t received = 0;
        bool tooLarge = false;
        const auto counted = [&](std::string& body, const char* data, std::size_t size) {
            received += size;
            if (received > LargestStudioBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        };
        std::string body;
        std::vector<ImportPart> parts;
        const bool whole =
            request.is_multipart_form_data()
                ? reader(
                      [&](const httplib::MultipartFormData& part) {
                          parts.push_back({part.name, {}});
                          return true;
                      },
                      [&](const char* data, std::size_t size) { return counted(parts.back().body, data, size); })
                : reader([&](const char* data, std::size_t size) { return counted(body, data, size); });
        if (tooLarge) return refuse(response, 413, "Payload too large: the studio takes at most 64 MB");
        if (!whole) return refuse(response, 400, "Bad request: the body did not arrive whole");
        const std::string kind = request.get_param_value("kind");
        const std::string allocate = request.get_param_value("allocate");
        const std::string nearest = request.get_param_value("nearest");
        const ImportQuery query{kind, allocate, nearest};
        answer(response, request.is_multipart_form_data() ? api.import(query, parts) : api.import(query, body));
    }
};

StudioServer::StudioServer(StudioFile& file, std::string token)
    : parts_(std::make_unique<Parts>(file, std::move(token))) {
    httplib::Server& server = parts_->server;
    server.set_default_headers({{"Content-Security-Policy", ContentSecurityPolicy},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Cache-Control", "no-store"},
                                {"Referrer-Policy", "no-referrer"}});
    server.set_read_timeout(ReadTimeoutSeconds);
    server.set_write_timeout(WriteTimeoutSeconds);
    server.set_keep_alive_timeout(KeepAliveSeconds);
    server.set_keep_alive_max_count(KeepAliveRequests);
    server.set_payload_max_length(LargestStudioBody);
    // An answer's head and body go out in writes of their own: without it the body waits for the
    // client's delayed acknowledgement of the head, 40 ms on Linux.
    server.set_tcp_nodelay(true);
    // The library's own choice shares the port with any later server that asks for it.
    server.set_socket_options([](socket_t fd) { allowQuickRelisten(fd); });
    Parts& parts = *parts_;
    server.set_pre_routing_handler([&parts](const httplib::Request& request, httplib::Response& response) {
        return parts.admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                              : httplib::Server::HandlerResponse::Handled;
    });
    // A client that asks before it sends its body ("Expect: 100-continue", as curl does past 1 MB)
    // is told the refusal instead of being asked for the body.
    server.set_expect_100_continue_handler([&parts](const httplib::Request& request, httplib::Response& response) {
        return parts.admit(request, response) ? 100 : response.status;
    });
    server.Get(".*", [&parts](const httplib::Request& request, httplib::Response& response) { parts.get(request, response); });
    server.Post("/api/import", [&parts](const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& reader) { parts.import(request, response, reader); });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string why = "Internal error";
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            why = "Internal error: " + std::string(NotEnoughMemory);
        } catch (...) {
        }
        refuse(response, 500, why);
    });
}

StudioServer::~StudioServer() = default;

std::optional<int> StudioServer::bind(int port) {
    httplib::Server& server = parts_->server;
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) return std::nullopt;
    parts_->gate.emplace(parts_->token, bound);
    return bound;
}

bool StudioServer::serve() {
    {
        std::lock_guard lock(parts_->mutex);
        if (parts_->stopAsked) return true;
        parts_->starting = true;
    }
    const bool served = parts_->server.listen_after_bind();
    parts_->ended = true;
    return served;
}

void StudioServer::stop() {
    {
        std::lock_guard lock(parts_->mutex);
        parts_->stopAsked = true;
        if (!parts_->starting) return;
    }
    // The server stops only once it runs: between serve's start and the first accept there is a
    // moment when a stop would be lost.
    while (!parts_->server.is_running() && !parts_->ended) std::this_thread::yield();
    parts_->server.stop();
}

}  // namespace s2draw
