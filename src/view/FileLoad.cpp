/*
 * Loads a file into a ShownFile, in the caller's thread or, for a stream, on a thread that sets
 * done_ at its end. A refused read, a lack of memory or a thread that cannot start becomes a state
 * there.
 */
#include "view/FileLoad.h"

#include <new>
#include <system_error>
#include <utility>

#include "image/Color.h"

namespace s2draw {

void loadShownFile(const FileReader& read, InputFile& file, ShownFile& shown) {
    shown.tiles.reset();
    shown.picture.reset();
    try {
        ScreenReading reading;
        shown.reason = read(file, reading);
        if (!shown.reason.empty()) {
            shown.state = ViewStatus::State::Unreadable;
            return;
        }
        // Built while the reading is still whole: the next line moves its picture out.
        shown.tiles.emplace(reading);
        shown.picture = std::move(reading.picture);
    } catch (const std::bad_alloc&) {
        shown.tiles.reset();
        shown.picture.reset();
        shown.state = ViewStatus::State::NoMemory;
        return;
    }
    shown.state = ViewStatus::State::Shown;
    for (int colour = 0; colour < ColorCount; ++colour) {
        shown.colours[colour] = widenDisplayColor(displayColor(shown.picture->colors[colour]));
    }
}

FileLoad::~FileLoad() {
    // Rung before the join, which would otherwise last as long as the read waits for its writer.
    cancel_.ring();
    if (thread_.joinable()) thread_.join();
}

bool FileLoad::start() {
    if (!file_.isStream()) {
        loadShownFile(read_, file_, *shown_);
        return true;
    }
    try {
        thread_ = std::thread([this] {
            loadShownFile(read_, file_, *shown_);
            // Stored last, so that whoever sees done() true also sees all that was written to
            // shown_.
            done_.store(true);
        });
    } catch (const std::system_error& error) {
        shown_->state = ViewStatus::State::NoThread;
        shown_->error = error.code().value();
        return true;
    }
    return false;
}

}  // namespace s2draw
