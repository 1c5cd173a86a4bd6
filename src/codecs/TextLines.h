#pragma once
// The lines of the text files that the codecs read (palette files, map CSV, table files), as the
// editors that write them end them: LF or CR LF, a last line with or without its end, and a UTF-8
// byte order mark before the first, which some editors put there, not part of it.
#include <cstddef>
#include <string_view>
#include <vector>

namespace s2draw {

// The blanks that may stand around a field.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Each line without its end; line n (1-based) is lines[n - 1]. A file's final line end starts no
// line of its own.
inline std::vector<std::string_view> textLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace s2draw
