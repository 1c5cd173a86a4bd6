#pragma once
// The studio's API, apart from HTTP: each answer is the bytes that the matching command gives for
// the studio's file (info --json, convert -o -, ...), and a save is the edit that `import
// --in-place` makes, through the same function (commands/EditFile). The page and scripts use it;
// the README tells it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace s2draw {

class StudioFile;
struct EditRequest;

struct StudioAnswer {
    int status = 200;
    std::string_view contentType = "application/json";
    std::string body;
};

// What POST /api/import asks, as its query gives it.
struct ImportQuery {
    std::string_view kind = "picture";  // picture, tiles, map or palette; edit for a body of parts
    std::string_view allocate;          // "1" asks for it; empty or "0" not
    std::string_view nearest;
};

// One part of a body of several (multipart/form-data): its name (picture, tiles, map or palette)
// and its bytes, as the single kind of that name takes them.
struct ImportPart {
    std::string name;
    std::string body;
};

class StudioApi {
public:
    explicit StudioApi(StudioFile& file) : file_(file) {}

    // GET /api/NAME (info, picture.png, indices, palette, ...), each read from the file anew;
    // nothing when the API has no such name.
    std::optional<StudioAnswer> get(std::string_view name);

    // POST /api/import with its body.
    StudioAnswer import(const ImportQuery& query, std::string_view body);
    // POST /api/import?kind=edit: every part one edit, applied as one plan, so that a refusal of
    // any part leaves the file as it was.
    StudioAnswer import(const ImportQuery& query, const std::vector<ImportPart>& parts);

private:
    StudioAnswer save(const EditRequest& request, bool namesParts);

    StudioFile& file_;
};

}  // namespace s2draw
