#pragma once
// The one file that a studio serves: named at start, and the only file that the studio ever reads
// or writes, whatever a request names. Requests take it one at a time. The studio remembers the
// version of the file (platform/FileVersion) that it last read or wrote, so that a save never
// overwrites a content that the page has not seen.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "commands/EditFile.h"
#include "platform/FileVersion.h"

namespace s2draw {

class StudioFile {
public:
    explicit StudioFile(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // Reads the file through read (given the file's name), which says why it cannot (empty when
    // it did); what was read is then the version that a save expects.
    std::string read(const std::function<std::string(const std::string& name)>& read);

    // The edit applied in place as `import --in-place` applies it, refused as changed (EditEnd::
    // Changed) when the file is not the version last read or written.
    EditOutcome save(const EditRequest& request);

private:
    std::string name_;
    std::mutex mutex_;
    std::optional<FileVersion> seen_;  // nothing: never read, or gone when it was
};

}  // namespace s2draw
