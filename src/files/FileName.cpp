/*
 * Checks a name in two passes, each character first and then each part between separators, and
 * rewrites it with "/" throughout. completePath takes the resulting verdict and resolves it part
 * by part against a directory. checkDeviceName stands apart from both and looks only at the first
 * five characters. The parts are views, so the string they were split from must outlive them.
 */
#include "files/FileName.h"

#include <array>
#include <cctype>
#include <vector>

#include "base/ErrorNumber.h"

namespace s2draw {

namespace {

NameVerdict refused() {
    NameVerdict verdict;
    verdict.error = error::BadFileName;
    return verdict;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A part may hold one dot; a leading dot is allowed only as "." or "..".
bool partAllowed(std::string_view part) {
    if (part == "." || part == "..") return true;
    if (!part.empty() && part.front() == '.') return false;
    // Without a dot both searches give npos and match; "a.b" gives 1 and 1, but "a.b.c" gives 1
    // and 3 and is refused.
    return part.find('.') == part.rfind('.');
}

bool characterAllowed(unsigned char c, std::size_t index, ByteView name) {
    if (c < 32 || c == '"' || c == '*' || c == '?') return false;
    if (c == ':') return index == 1 && std::isalpha(byteAt(name, 0));
    return ByteView("+,;<=>[]|").find(static_cast<char>(c)) == ByteView::npos;
}

std::vector<std::string_view> partsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        // Empty parts are dropped, so "/a//b/" gives just "a" and "b".
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

DeviceVerdict checkDeviceName(ByteView name) {
    // Text after the colon is ignored: "scrn:x" counts as the device too.
    if (name.size() < 5 || name[4] != ':') return {};
    std::string head;
    for (char c : name.substr(0, 4)) head += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "PIPE") return {error::DeviceUnavailable, 0};
    if (head == "COM1") return {error::BadFileMode, 1};
    if (head == "COM2") return {error::BadFileMode, 2};
    constexpr std::array<std::string_view, 6> others{"KYBD", "SCRN", "CONS", "LPT1", "LPT2", "LPT3"};
    for (std::string_view device : others) {
        if (head == device) return {error::BadFileMode, 0};
    }
    return {};
}

NameVerdict checkName(ByteView name) {
    NameVerdict verdict;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (!characterAllowed(byteAt(name, i), i, name)) return refused();
    }
    // The loop above let a colon through only at index 1 after a letter, so finding it there is
    // enough.
    verdict.drivePrefix = name.size() >= 2 && name[1] == ':';
    const ByteView rest = verdict.drivePrefix ? name.substr(2) : name;
    for (std::string_view part : partsOf(rest)) {
        if (!partAllowed(part)) return refused();
    }
    verdict.absolute = !rest.empty() && isSeparator(rest.front());
    verdict.path.assign(rest);
    for (char& c : verdict.path) {
        if (c == '\\') c = '/';
    }
    return verdict;
}

std::string completePath(const NameVerdict& name, std::string_view currentDirectory) {
    std::vector<std::string_view> parts;
    if (!name.absolute) parts = partsOf(currentDirectory);
    for (std::string_view part : partsOf(name.path)) {
        if (part == ".") continue;
        if (part == "..") {
            // An empty result reports the climb above the root, and pop_back on an empty vector
            // would be undefined.
            if (parts.empty()) return {};
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string completed;
    for (std::string_view part : parts) {
        completed += '/';
        completed += part;
    }
    // "a/.." in "/" leaves no parts, yet is valid, so it must not come back empty.
    return completed.empty() ? "/" : completed;
}

}  // namespace s2draw
