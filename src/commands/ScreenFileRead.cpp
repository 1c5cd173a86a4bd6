#include "commands/ScreenFileRead.h"

#include <algorithm>
#include <span>

#include "platform/InputFile.h"

namespace s2draw {

namespace {

using Area = ScreenAreas::Area;

int readArea(InputFile& file, ScreenAreas& areas, Area area) {
    const AreaSpan where = areas.span(area);
    return file.readAt(static_cast<std::uint64_t>(where.position - 1), areas.hold(area));
}

}  // namespace

ScreenFileRead readScreenAreas(const std::string& path, ScreenAreas& areas, const WakeUp* cancel) {
    InputFile file(path, cancel);
    return readScreenAreas(file, areas);
}

ScreenFileRead readScreenAreas(InputFile& file, ScreenAreas& areas) {
    areas.clear();
    ScreenFileRead result;
    if ((result.error = file.error()) != 0) return result;
    if ((result.error = readArea(file, areas, Area::Header)) != 0) return result;
    result.screenFile = ScreenFile(areas).checkSignature();
    if (result.screenFile) {
        // The map lies within the first 72 KB, the colour table may lie anywhere up to 16 MB, before,
        // among or after the patterns: every read in the order of a stream, which keeps nothing
        // before the read that comes next.
        if ((result.error = readArea(file, areas, Area::Map)) != 0) return result;
        const std::int64_t colours = areas.span(Area::Colors).position;
        bool coloursHeld = false;
        auto readColours = [&] {
            coloursHeld = true;
            file.forgetBefore(static_cast<std::uint64_t>(colours - 1));
            return readArea(file, areas, Area::Colors);
        };
        result.error = areas.holdPatterns([&](std::int64_t position, std::span<std::uint8_t> into) {
            if (!coloursHeld && colours <= position) {
                if (const int error = readColours()) return error;
            }
            file.forgetBefore(static_cast<std::uint64_t>((coloursHeld ? position : std::min(position, colours)) - 1));
            return file.readAt(static_cast<std::uint64_t>(position - 1), into);
        });
        if (result.error == 0 && !coloursHeld) result.error = readColours();
        if (result.error != 0) return result;
    }
    // A pipe or a device has no size of its own: what was read stands for it.
    result.size = file.size();
    return result;
}

ScreenFileRead readScreenFile(const std::string& path, ScreenReading& reading, const WakeUp* cancel) {
    InputFile file(path, cancel);
    return readScreenFile(file, reading);
}

ScreenFileRead readScreenFile(InputFile& file, ScreenReading& reading) {
    const ScreenFileRead read = readScreenAreas(file, reading.areas);
    reading.size = read.size;
    if (read.error == 0 && read.screenFile) readScreen(reading);
    return read;
}

}  // namespace s2draw
