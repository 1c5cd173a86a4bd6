#include "studio/StudioToken.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/RandomBytes.h"

namespace s2draw {

namespace {

constexpr std::size_t TokenBytes = 32;

}  // namespace

std::optional<std::string> newStudioToken() {
    std::array<std::uint8_t, TokenBytes> bytes{};
    if (const int error = fillRandom(bytes); error != 0) {
        errno = error;
        return std::nullopt;
    }
    return urlSafeBase64({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string urlSafeBase64(std::string_view bytes) {
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<std::uint8_t>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += Alphabet[(bits >> held) & 63u];
        }
    }
    if (held > 0) text += Alphabet[(bits << (6 - held)) & 63u];
    return text;
}

bool sameToken(std::string_view given, std::string_view token) {
    // Every byte of the token is looked at whatever the guess: a short or empty guess reads as
    // zeros past its end, and a difference in length counts as a difference.
    unsigned difference = given.size() == token.size() ? 0u : 1u;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const unsigned char guessed = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= guessed ^ static_cast<unsigned char>(token[i]);
    }
    return difference == 0;
}

}  // namespace s2draw
