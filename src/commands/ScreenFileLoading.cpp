/*
 * Loads screen files and other whole inputs for the commands and puts the outcome into words: an
 * errno through systemReason, a file without the signature as NotScreenFile, success as an empty
 * string. The overloads that take a name open an InputFile for the length of the call and pass it
 * to the overload that does the work. A failed open is not reported at the opening but found
 * there, in the file's error().
 */
#include "commands/ScreenFileLoading.h"

#include "commands/Messages.h"
#include "commands/ScreenFileRead.h"
#include "format/MemorySource.h"
#include "platform/InputFile.h"

namespace s2draw {

std::string loadScreenPicture(const std::string& name, ScreenAreas& areas, ScreenPicture& picture, const WakeUp* cancel) {
    InputFile file(name, cancel);
    return loadScreenPicture(file, areas, picture);
}

std::string loadScreenPicture(InputFile& file, ScreenAreas& areas, ScreenPicture& picture) {
    const ScreenFileRead read = readScreenAreas(file, areas);
    // The error is asked first: after a failed read of the header screenFile is still false, and
    // an unreadable file would be told as no screen file.
    if (read.error != 0) return systemReason(read.error);
    if (!read.screenFile) return std::string(NotScreenFile);
    ScreenFile screen(areas);
    screen.readPlaces();
    readPicture(screen, picture);
    return {};
}

std::string loadScreen(const std::string& name, ScreenReading& reading, const WakeUp* cancel) {
    InputFile file(name, cancel);
    return loadScreen(file, reading);
}

std::string loadScreen(InputFile& file, ScreenReading& reading) {
    const ScreenFileRead read = readScreenFile(file, reading);
    if (read.error != 0) return systemReason(read.error);
    if (!read.screenFile) return std::string(NotScreenFile);
    return {};
}

int readReach(InputFile& file, const ScreenReading& reading, std::vector<std::uint8_t>& bytes) {
    const ByteSpan reach = patternSpan(reading.places, 0, HighestWord);
    const auto end = std::min<std::uint64_t>(static_cast<std::uint64_t>(reach.end), reading.size);
    const auto first = static_cast<std::uint64_t>(reach.first);
    // A file that ends before the reach begins gives an empty buffer: with first at 65536 and a
    // size of 60000, end is 60000, and the unsigned difference would wrap to a huge length.
    bytes.assign(end > first ? end - first : 0, 0);
    return file.readAt(first, bytes);
}

std::optional<std::string> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    InputFile file(path);
    if (const int error = readWholeFile(file, bytes)) return failureLine(path, systemReason(error));
    return std::nullopt;
}

int readWholeFile(InputFile& file, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    int error = file.error();
    if (error == 0 && !file.isStream()) {
        bytes.resize(file.size());
        error = file.readAt(0, bytes);
    }
    // A pipe or a device: read on until a read reaches past what it gave before it ended.
    constexpr std::size_t Chunk = 1 << 20;
    // A stream of 1.5 MB fills the first chunk of 1048576 bytes, so another is added; the size is
    // then 1572864 against a buffer of 2097152, which is cut to it and ends the loop. A stream of
    // exactly one chunk needs the second round too, to learn that nothing follows.
    while (error == 0 && file.isStream()) {
        const std::size_t start = bytes.size();
        bytes.resize(start + Chunk);
        error = file.readAt(start, std::span(bytes).subspan(start));
        if (file.size() < bytes.size()) {
            bytes.resize(static_cast<std::size_t>(file.size()));
            break;
        }
    }
    return error;
}

std::string loadScreenToEdit(InputFile& file, bool whole, ScreenReading& reading, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!whole) return loadScreen(file, reading);
    if (file.error() != 0) return systemReason(file.error());
    std::array<std::uint8_t, HeaderSize> header{};
    // readWholeFile reads these bytes again from offset 0, so nothing may call forgetBefore on the
    // stream in between. That is also why the whole case does not go through loadScreen, whose
    // reading drops what lies before each area.
    if (const int error = file.readAt(0, header)) return systemReason(error);
    MemorySource start(header);
    if (!ScreenFile(start).checkSignature()) return std::string(NotScreenFile);
    if (const int error = readWholeFile(file, bytes)) return systemReason(error);
    readScreen(bytes, reading);
    return {};
}

}  // namespace s2draw
