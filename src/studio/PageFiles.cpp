/*
 * Finds a built-in page file by request path and picks its Content-Type by suffix, each by a
 * linear scan of a table.
 */
#include "studio/PageFiles.h"

#include <algorithm>
#include <array>
#include <utility>

namespace s2draw {

const PageFile* findPageFile(std::string_view path) {
    if (path.empty() || path.front() != '/') return nullptr;
    // Only the leading slash goes: "/a/b" looks for "a/b", which must equal a whole name.
    const std::string_view name = path == "/" ? std::string_view("index.html") : path.substr(1);
    const auto files = pageFiles();
    const auto found = std::find_if(files.begin(), files.end(), [&](const PageFile& file) { return file.name == name; });
    // Points into the array behind the span, so it stays valid after the local span ends.
    return found == files.end() ? nullptr : &*found;
}

std::string_view pageContentType(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> Types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
    }};
    for (const auto& [extension, type] : Types) {
        if (name.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

}  // namespace s2draw
