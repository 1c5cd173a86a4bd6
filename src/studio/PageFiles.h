#pragma once
// The page's files (page/: index.html, studio.css, the JavaScript modules), built into the binary
// when it is compiled (scripts/embed-page.cmake writes them as byte arrays): the studio serves
// these bytes and never reads a file of its page from the disk.
#include <cstdint>
#include <span>
#include <string_view>

namespace s2draw {

struct PageFile {
    std::string_view name;  // as in page/, "index.html"
    std::span<const std::uint8_t> bytes;
};

// Every file of the page, in the order of their names.
std::span<const PageFile> pageFiles();

// The page's file that a request's path names ("/" is index.html), or null: a path with anything
// but one name of the page's own (a folder, "..", an encoded slash) names none.
const PageFile* findPageFile(std::string_view path);

// The Content-Type that a page file is served with, from its extension.
std::string_view pageContentType(std::string_view name);

}  // namespace s2draw
