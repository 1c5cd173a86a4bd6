#pragma once
// Who may talk to the studio, decided from a request's headers before anything else is done: the
// rules of a trusted local server.
//  - The Host header names the studio itself, 127.0.0.1:PORT or localhost:PORT: a page of another
//    site whose name was pointed at 127.0.0.1 (DNS rebinding) sends its own name, and is refused.
//  - The token comes in the address (?token=), in the studio's cookie, or as
//    "Authorization: Bearer TOKEN". The cookie is HttpOnly (no script reads it) and SameSite=Strict
//    (no other site's page sends it); its name holds the port, as cookies are shared by every
//    port of a host and two studios at once must not take each other's.
//  - A body longer than the largest that the API takes is refused from its Content-Length,
//    before a byte of it is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace s2draw {

// The largest body that the studio reads: 64 MB.
inline constexpr std::uint64_t LargestStudioBody = std::uint64_t{64} << 20;

struct RequestHeaders {
    std::string_view host;           // the Host header; hostCount: how many there are
    std::size_t hostCount = 0;
    std::string_view queryToken;     // the address's token= value, empty when none
    std::string_view cookies;        // the Cookie header, empty when none
    std::string_view authorization;  // the Authorization header, empty when none
    std::string_view contentLength;  // the Content-Length header, empty when none
};

enum class GateVerdict { Pass, Forbidden, TooLarge };

class StudioGate {
public:
    StudioGate(std::string token, int port);

    GateVerdict check(const RequestHeaders& request) const;

    // The Set-Cookie value that gives a browser the token.
    std::string tokenCookie() const;
    const std::string& cookieName() const { return cookieName_; }

private:
    bool hostIsOurs(std::string_view host) const;
    bool carriesToken(const RequestHeaders& request) const;

    std::string token_;
    std::string port_;
    std::string cookieName_;
};

}  // namespace s2draw
