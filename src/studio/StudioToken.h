#pragma once
// Folder studio/: `s2draw studio`, the browser studio of one screen file. A server on 127.0.0.1
// that only its own page reaches (a token, the Host header, no CORS), whose API gives what the
// commands give and takes edits as `import --in-place` does; and the page's files, built into the
// binary. It uses commands/ and every folder below it.
//
// The studio's secret: 256 random bits in URL-safe base64 (43 characters of A-Z a-z 0-9 - _), given
// once in the address that the studio prints, and compared in constant time, so that how long a
// refusal takes tells nothing of how much of a guess was right.
#include <optional>
#include <string>
#include <string_view>

namespace s2draw {

// A new token, or nothing when the system gives no random bytes (errno tells why).
std::optional<std::string> newStudioToken();

// URL-safe base64 (RFC 4648, section 5) without padding.
std::string urlSafeBase64(std::string_view bytes);

// Whether given is the token. The time taken depends on the token's length only.
bool sameToken(std::string_view given, std::string_view token);

}  // namespace s2draw
