/*
 * Decides whether a request may go on, from its Host header, its token and its declared body
 * length. The constructor fixes the token, port text and cookie name, and check compares each
 * request with them. Host and token come first, so a request that fails them is Forbidden whatever
 * length it declares.
 */
#include "studio/StudioGate.h"

#include <algorithm>
#include <charconv>
#include <cctype>

#include "studio/StudioToken.h"

namespace s2draw {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // tolower is undefined for negative values other than EOF, hence the casts of char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

// cookieName_ is built from the member port_, so port_ must be declared before it. Browsers share
// cookies between ports of a host; the port in the name keeps two studios apart.
StudioGate::StudioGate(std::string token, int port)
    : token_(std::move(token)), port_(std::to_string(port)), cookieName_("s2draw_token_" + port_) {}

GateVerdict StudioGate::check(const RequestHeaders& request) const {
    if (request.hostCount != 1 || !hostIsOurs(request.host) || !carriesToken(request)) return GateVerdict::Forbidden;
    if (!request.contentLength.empty()) {
        std::uint64_t length = 0;
        const auto [end, error] =
            std::from_chars(request.contentLength.data(), request.contentLength.data() + request.contentLength.size(), length);
        // A length too long to be a number is too long to be read.
        if (error == std::errc::result_out_of_range || (error == std::errc() && length > LargestStudioBody)) {
            return GateVerdict::TooLarge;
        }
        (void)end;
    }
    return GateVerdict::Pass;
}

std::string StudioGate::tokenCookie() const {
    return cookieName_ + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/";
}

bool StudioGate::hostIsOurs(std::string_view host) const {
    const std::size_t colon = host.rfind(':');
    // A Host without a port is refused, even when the studio listens on 80.
    if (colon == std::string_view::npos || host.substr(colon + 1) != port_) return false;
    const std::string_view name = host.substr(0, colon);
    return name == "127.0.0.1" || sameLetters(name, "localhost");
}

bool StudioGate::carriesToken(const RequestHeaders& request) const {
    bool found = false;
    // Each way is looked at whatever the others gave, so that the time does not tell which failed.
    found |= !request.queryToken.empty() && sameToken(request.queryToken, token_);
    const std::string_view bearer = "Bearer ";
    if (request.authorization.size() > bearer.size() && sameLetters(request.authorization.substr(0, bearer.size()), bearer)) {
        found |= sameToken(trimmed(request.authorization.substr(bearer.size())), token_);
    }
    std::string_view cookies = request.cookies;
    while (!cookies.empty()) {
        // The clamps handle the last cookie, which has no semicolon. For "a=1; b=2", end is 3 and
        // four characters go, leaving " b=2" for trimmed.
        const std::size_t end = std::min(cookies.find(';'), cookies.size());
        const std::string_view cookie = trimmed(cookies.substr(0, end));
        cookies.remove_prefix(std::min(end + 1, cookies.size()));
        // Split at the first equals sign, so a value may hold more of them.
        const std::size_t equals = cookie.find('=');
        if (equals != std::string_view::npos && cookie.substr(0, equals) == cookieName_) {
            found |= sameToken(cookie.substr(equals + 1), token_);
        }
    }
    return found;
}

}  // namespace s2draw
