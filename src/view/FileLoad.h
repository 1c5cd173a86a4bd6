#pragma once
// The reading of one screen file for the viewer. A regular file is read at once. Anything else (a
// named pipe, a terminal, a device) may wait for its writer, so it is read on a thread of its own
// while the keys keep working; ending the load (another file, q, a stop request) ends that wait at
// once, as the thread's waits end at the cancel's ring.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "display/Picture.h"
#include "format/ScreenPicture.h"
#include "format/ScreenReading.h"
#include "format/TileSharing.h"
#include "platform/InputFile.h"
#include "platform/WakeUp.h"
#include "view/ViewStatus.h"

namespace s2draw {

// One file as the viewer shows it.
struct ShownFile {
    ViewStatus::State state = ViewStatus::State::Shown;  // Shown when it can be shown
    std::string reason;                                 // State::Unreadable: why, in the reader's words
    int error = 0;                                      // State::NoThread: the errno
    std::unique_ptr<ScreenPicture> picture;  // held when shown
    Colours colours{};                 // the picture's colours as the preview shows them
    std::optional<TileSharing> tiles;  // which tiles share pattern bytes, for the inspector

    bool shown() const { return state == ViewStatus::State::Shown; }
};

// Reads a screen file as every command reads it: its places, map words and picture from one walk,
// or why it cannot be shown. May throw std::bad_alloc.
using FileReader = std::function<std::string(InputFile& file, ScreenReading& reading)>;

class FileLoad {
public:
    FileLoad(const std::string& name, const FileReader& read) : read_(read), file_(name, &cancel_) {}
    ~FileLoad();
    FileLoad(const FileLoad&) = delete;
    FileLoad& operator=(const FileLoad&) = delete;

    // Reads the file here when it can be read at once, or starts its thread: true when it is read.
    bool start();

    bool done() const { return done_.load(); }
    // What was read, once start() or done() says so.
    std::unique_ptr<ShownFile>& shown() { return shown_; }

private:
    const FileReader& read_;
    WakeUp cancel_;
    InputFile file_;
    std::unique_ptr<ShownFile> shown_ = std::make_unique<ShownFile>();
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Reads file into shown: the picture, which tiles share pattern bytes (from the same reading's map
// words) and its colours, or why it cannot be shown. A file that cannot get the memory for its
// reading shows that, as any other file that cannot be shown.
void loadShownFile(const FileReader& read, InputFile& file, ShownFile& shown);

}  // namespace s2draw
