#pragma once
// The studio's API, apart from HTTP: each answer is the bytes that the matching command gives for
// the studio's file (info --json, convert -o -, ...), and a save is the edit that `import
// --in-place` makes, through the same function (commands/EditFile). The page and scripts use it;
// the README tells it.
#include <optional>
#include <string>
#include <string_view>

namespace s2draw {

class StudioFile;

struct StudioAnswer {
    int status = 200;
    std::string_view contentType = "application/json";
    std::string body;
};

// What POST /api/import asks, as its query gives it.
struct ImportQuery {
    std::string_view kind = "picture";  // picture, tiles, map or palette
    std::string_view allocate;          // "1" asks for it; empty or "0" not
    std::string_view nearest;
};

class StudioApi {
public:
    explicit StudioApi(StudioFile& file) : file_(file) {}

    // GET /api/NAME (info, picture.png, indices, palette, ...), each read from the file anew;
    // nothing when the API has no such name.
    std::optional<StudioAnswer> get(std::string_view name);

    // POST /api/import with its body.
    StudioAnswer import(const ImportQuery& query, std::string_view body);

private:
    StudioFile& file_;
};

}  // namespace s2draw
