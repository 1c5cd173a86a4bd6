#include "studio/StudioFile.h"

namespace s2draw {

std::string StudioFile::read(const std::function<std::string(const std::string& name)>& read) {
    std::lock_guard lock(mutex_);
    // Looked at before the reading: a change while it reads makes the next save refuse, never
    // take a content that the reader did not get for the one that it did.
    seen_ = fileVersionOf(name_);
    return read(name_);
}

EditOutcome StudioFile::save(const EditRequest& request) {
    std::lock_guard lock(mutex_);
    EditTarget target;
    target.screenFile = name_;
    target.inPlace = true;
    target.stillAsRead = [this] { return seen_ && fileVersionOf(name_) == seen_; };
    target.endsTheRun = false;  // the server goes on, and a signal still ends it
    EditOutcome outcome = editFile(request, target);
    // What is on the disk now is what the page gets from this answer; a refused or changed edit
    // wrote nothing, and what was seen stays as it was.
    if (outcome.end == EditEnd::Done) seen_ = fileVersionOf(name_);
    return outcome;
}

}  // namespace s2draw
