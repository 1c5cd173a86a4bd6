#pragma once
// The shape of a fatal error's report line, without its line ends.
#include <cctype>
#include <string>
#include <string_view>

namespace s2draw::test {

// "TEXT in module KALMO    at address XXXX:XXXX", X an upper-case hexadecimal digit.
inline bool isReportLine(std::string_view line, std::string_view text) {
    const std::string head = std::string(text) + " in module KALMO    at address ";
    if (line.size() != head.size() + 9 || line.substr(0, head.size()) != head) return false;
    const std::string_view location = line.substr(head.size());
    for (std::size_t i = 0; i < location.size(); ++i) {
        const char c = location[i];
        const bool hex = std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex) return false;
    }
    return true;
}

// The location at the end of a report line (and its line end), or "(none)".
inline std::string reportLocation(std::string_view report) {
    constexpr std::string_view End = "\r\n";
    if (report.size() < 9 + End.size() || report.substr(report.size() - End.size()) != End) return "(none)";
    return std::string(report.substr(report.size() - End.size() - 9, 9));
}

}  // namespace s2draw::test
