#include "console/KeyDecoder.h"

#include <array>
#include <optional>

#include "console/Cp437.h"

namespace s2draw {

namespace {

constexpr unsigned char Esc = 27;
constexpr std::size_t LongestSequence = 32;  // longer is no key at all: taken as Other

using Modifier::Alt;
using Modifier::Ctrl;
using Modifier::Shift;

struct CodeKey {
    int code;
    Key key;
};

// ESC [ code ~ (VT220, the Linux console, tmux, rxvt).
constexpr CodeKey TildeKeys[] = {
    {1, Key::named(KeyName::Home)},      {2, Key::named(KeyName::Insert)},
    {3, Key::named(KeyName::Delete)},    {4, Key::named(KeyName::End)},
    {5, Key::named(KeyName::PageUp)},    {6, Key::named(KeyName::PageDown)},
    {7, Key::named(KeyName::Home)},      {8, Key::named(KeyName::End)},
    {11, Key::functionKey(1)},           {12, Key::functionKey(2)},
    {13, Key::functionKey(3)},           {14, Key::functionKey(4)},
    {15, Key::functionKey(5)},           {17, Key::functionKey(6)},
    {18, Key::functionKey(7)},           {19, Key::functionKey(8)},
    {20, Key::functionKey(9)},           {21, Key::functionKey(10)},
    {23, Key::functionKey(11)},          {24, Key::functionKey(12)},
    // The Linux console and rxvt send these for Shift with F3 ... F10.
    {25, Key::functionKey(3, Shift)},    {26, Key::functionKey(4, Shift)},
    {28, Key::functionKey(5, Shift)},    {29, Key::functionKey(6, Shift)},
    {31, Key::functionKey(7, Shift)},    {32, Key::functionKey(8, Shift)},
    {33, Key::functionKey(9, Shift)},    {34, Key::functionKey(10, Shift)},
};

// ESC [ final, with ESC [ 1 ; m final for modifiers (xterm, VTE).
constexpr CodeKey CsiFinals[] = {
    {'A', Key::named(KeyName::Up)},          {'B', Key::named(KeyName::Down)},
    {'C', Key::named(KeyName::Right)},       {'D', Key::named(KeyName::Left)},
    {'H', Key::named(KeyName::Home)},        {'F', Key::named(KeyName::End)},
    {'P', Key::functionKey(1)},              {'Q', Key::functionKey(2)},
    {'R', Key::functionKey(3)},              {'S', Key::functionKey(4)},
    {'Z', Key::character(9, Shift)},         {'a', Key::named(KeyName::Up, Shift)},
    {'b', Key::named(KeyName::Down, Shift)}, {'c', Key::named(KeyName::Right, Shift)},
    {'d', Key::named(KeyName::Left, Shift)},
};

// ESC O final: application cursor and keypad keys, F1-F4.
constexpr CodeKey Ss3Finals[] = {
    {'A', Key::named(KeyName::Up)},         {'B', Key::named(KeyName::Down)},
    {'C', Key::named(KeyName::Right)},      {'D', Key::named(KeyName::Left)},
    {'H', Key::named(KeyName::Home)},       {'F', Key::named(KeyName::End)},
    {'P', Key::functionKey(1)},             {'Q', Key::functionKey(2)},
    {'R', Key::functionKey(3)},             {'S', Key::functionKey(4)},
    {'a', Key::named(KeyName::Up, Ctrl)},   {'b', Key::named(KeyName::Down, Ctrl)},
    {'c', Key::named(KeyName::Right, Ctrl)}, {'d', Key::named(KeyName::Left, Ctrl)},
    {'M', Key::character(13)},              {'X', Key::character('=')},
    {'j', Key::character('*')},             {'k', Key::character('+')},
    {'l', Key::character(',')},             {'m', Key::character('-')},
    {'n', Key::character('.')},             {'o', Key::character('/')},
    {'p', Key::character('0')},             {'q', Key::character('1')},
    {'r', Key::character('2')},             {'s', Key::character('3')},
    {'t', Key::character('4')},             {'u', Key::character('5')},
    {'v', Key::character('6')},             {'w', Key::character('7')},
    {'x', Key::character('8')},             {'y', Key::character('9')},
};

template <std::size_t N>
std::optional<Key> lookUp(const CodeKey (&table)[N], int code) {
    for (const auto& entry : table) {
        if (entry.code == code) return entry.key;
    }
    return std::nullopt;
}

// The xterm modifier parameter: 1 plus a bit each for Shift, Alt, Ctrl and Meta.
unsigned modifiersOf(int parameter) {
    if (parameter < 2) return 0;
    const int bits = parameter - 1;
    unsigned modifiers = 0;
    if (bits & 1) modifiers |= Shift;
    if (bits & (2 | 8)) modifiers |= Alt;
    if (bits & 4) modifiers |= Ctrl;
    return modifiers;
}

Key withModifiers(Key key, unsigned modifiers) {
    key.modifiers |= modifiers;
    return key;
}

// A key reported by its character code with modifiers (kitty's CSI u, xterm's modifyOtherKeys).
Key fromCodePoint(int code, unsigned modifiers) {
    if (code == 127 || code == 8) return Key::named(KeyName::Backspace, modifiers);
    if ((modifiers & Ctrl) && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))) {
        return Key::character(static_cast<unsigned char>(code & 0x1F), modifiers & ~Ctrl);
    }
    if (code >= 0 && code <= 255) {
        return Key::character(static_cast<unsigned char>(code), modifiers);
    }
    return Key::named(KeyName::Other);
}

struct Parameters {
    std::array<int, 4> values{};
    std::size_t count = 0;
    bool privateMarker = false;

    int at(std::size_t index) const { return index < count ? values[index] : 0; }
};

// Parameter bytes 0x30-0x3F: numbers separated by ';', sub-parameters after ':' dropped.
Parameters parseParameters(ByteView text) {
    Parameters parameters;
    bool inSubParameter = false;
    bool started = false;
    for (const char c : text) {
        if (c == '<' || c == '=' || c == '>' || c == '?') {
            parameters.privateMarker = true;
        } else if (c == ';') {
            if (parameters.count < parameters.values.size()) ++parameters.count;
            inSubParameter = false;
            started = true;
        } else if (c == ':') {
            inSubParameter = true;
        } else if (c >= '0' && c <= '9' && !inSubParameter) {
            started = true;
            if (parameters.count < parameters.values.size()) {
                int& value = parameters.values[parameters.count];
                if (value < 100000) value = value * 10 + (c - '0');
            }
        }
    }
    if (started && parameters.count < parameters.values.size()) ++parameters.count;
    return parameters;
}

DecodedKey keyOf(Key key, std::size_t length) { return {DecodedKey::Status::Key, key, length}; }

DecodedKey otherKey(std::size_t length) { return keyOf(Key::named(KeyName::Other), length); }

DecodedKey incomplete(ByteView bytes, bool complete) {
    return complete ? otherKey(bytes.size()) : DecodedKey{};
}

Key csiKey(const Parameters& p, unsigned char final) {
    if (p.privateMarker) return Key::named(KeyName::Other);  // replies to queries, mouse reports
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (final == '~' && p.at(0) == 27 && p.count >= 3) {
            return fromCodePoint(p.at(2), modifiersOf(p.at(1)));  // ESC [ 27 ; m ; code ~
        }
        const auto key = lookUp(TildeKeys, p.at(0));
        if (!key) return Key::named(KeyName::Other);
        unsigned rxvt = 0;
        if (final == '^') rxvt = Ctrl;
        if (final == '$') rxvt = Shift;
        if (final == '@') rxvt = Ctrl | Shift;
        return withModifiers(*key, modifiersOf(p.at(1)) | rxvt);
    }
    if (final == 'u') return fromCodePoint(p.at(0), modifiersOf(p.at(1)));
    const auto key = lookUp(CsiFinals, final);
    if (!key) return Key::named(KeyName::Other);
    // ESC [ 1 ; m X is the modern form; ESC [ m X an older one. A cursor position report
    // (ESC [ row ; column R) is no F3.
    if (p.count >= 2 && p.at(0) > 1) return Key::named(KeyName::Other);
    const int modifier = p.count >= 2 ? p.at(1) : p.at(0);
    return withModifiers(*key, modifiersOf(modifier));
}

// ESC [ parameters intermediates final.
DecodedKey decodeCsi(ByteView bytes, bool complete) {
    std::size_t index = 2;
    if (index < bytes.size() && bytes[index] == '[') {  // the Linux console's F1-F5: ESC [ [ A
        if (index + 1 >= bytes.size()) return incomplete(bytes, complete);
        const char letter = bytes[index + 1];
        if (letter >= 'A' && letter <= 'E') return keyOf(Key::functionKey(letter - 'A' + 1), 4);
        return otherKey(4);
    }
    const std::size_t parametersStart = index;
    const auto within = [&](unsigned char low, unsigned char high) {
        return index < bytes.size() && index < LongestSequence && byteAt(bytes, index) >= low &&
               byteAt(bytes, index) <= high;
    };
    while (within(0x30, 0x3F)) ++index;
    const ByteView parameterText = bytes.substr(parametersStart, index - parametersStart);
    // rxvt ends Shift+key with '$', which is an intermediate byte elsewhere.
    if (index < bytes.size() && bytes[index] == '$' && !parameterText.empty()) {
        return keyOf(csiKey(parseParameters(parameterText), '$'), index + 1);
    }
    while (within(0x20, 0x2F)) ++index;
    if (index >= LongestSequence) return otherKey(index);
    if (index >= bytes.size()) return incomplete(bytes, complete);
    const unsigned char final = byteAt(bytes, index);
    if (final < 0x40 || final > 0x7E) return otherKey(index);  // broken off: drop what came
    return keyOf(csiKey(parseParameters(parameterText), final), index + 1);
}

// ESC O final, with an optional modifier parameter (ESC O 5 P, ESC O 1 ; 5 P).
DecodedKey decodeSs3(ByteView bytes, bool complete) {
    std::size_t index = 2;
    while (index < bytes.size() && index < LongestSequence &&
           ((bytes[index] >= '0' && bytes[index] <= '9') || bytes[index] == ';')) {
        ++index;
    }
    if (index >= LongestSequence) return otherKey(index);
    if (index >= bytes.size()) {
        if (complete && index == 2) return keyOf(Key::character('O', Alt), 2);
        return incomplete(bytes, complete);
    }
    const Parameters p = parseParameters(bytes.substr(2, index - 2));
    const auto key = lookUp(Ss3Finals, byteAt(bytes, index));
    if (!key) return otherKey(index + 1);
    const int modifier = p.count > 0 ? p.values[p.count - 1] : 0;
    return keyOf(withModifiers(*key, modifiersOf(modifier)), index + 1);
}

// The code page 437 byte whose glyph is the code point; nothing for a character it does not have.
std::optional<unsigned char> cp437Byte(char32_t codePoint) {
    for (int byte = 1; byte <= 255; ++byte) {
        if (glyphCodePoint(static_cast<unsigned char>(byte)) == codePoint) {
            return static_cast<unsigned char>(byte);
        }
    }
    return std::nullopt;
}

// A terminal sends a character beyond ASCII as UTF-8; it is typed as the code page 437 byte with
// the same glyph. A byte that begins no valid sequence is typed as it stands (a terminal that
// sends single bytes), a character without a glyph in code page 437 is a key without a character.
DecodedKey decodeUtf8(ByteView bytes, bool complete) {
    const unsigned char first = byteAt(bytes, 0);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
    char32_t codePoint = first & (0x7F >> length);
    for (std::size_t index = 1; index < length; ++index) {
        if (index >= bytes.size()) {
            return complete ? keyOf(Key::character(first), 1) : DecodedKey{};
        }
        const unsigned char next = byteAt(bytes, index);
        if ((next & 0xC0) != 0x80) return keyOf(Key::character(first), 1);
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const auto byte = cp437Byte(codePoint);
    return keyOf(byte ? Key::character(*byte) : Key::named(KeyName::Other), length);
}

DecodedKey decodeAfterEscape(ByteView bytes, bool complete) {
    const unsigned char second = byteAt(bytes, 1);
    if (second == '[') {
        if (bytes.size() == 2 && complete) return keyOf(Key::character('[', Alt), 2);
        return decodeCsi(bytes, complete);
    }
    if (second == 'O') return decodeSs3(bytes, complete);
    if (second == Esc) {
        // Esc pressed twice, or rxvt's Alt with a key that sends a sequence (ESC ESC [ A).
        if (bytes.size() > 2 && byteAt(bytes, 2) == Esc) return keyOf(Key::character(Esc), 1);
        const DecodedKey rest = decodeKey(bytes.substr(1), complete);
        if (rest.status == DecodedKey::Status::NeedMore) return rest;
        if (rest.length == 1) return keyOf(Key::character(Esc), 1);
        return keyOf(withModifiers(rest.key, Alt), rest.length + 1);
    }
    if (second == 127) return keyOf(Key::named(KeyName::Backspace, Alt), 2);
    return keyOf(Key::character(second, Alt), 2);
}

}  // namespace

DecodedKey decodeKey(ByteView bytes, bool complete) {
    if (bytes.empty()) return {};
    const unsigned char first = byteAt(bytes, 0);
    if (first == 127) return keyOf(Key::named(KeyName::Backspace), 1);
    if (first >= 0xC2 && first <= 0xF4) return decodeUtf8(bytes, complete);
    if (first != Esc) return keyOf(Key::character(first), 1);
    if (bytes.size() == 1) return complete ? keyOf(Key::character(Esc), 1) : DecodedKey{};
    return decodeAfterEscape(bytes, complete);
}

}  // namespace s2draw
