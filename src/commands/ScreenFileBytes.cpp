#include "commands/ScreenFileBytes.h"

#include <algorithm>

#include "platform/InputFile.h"

namespace s2draw {

namespace {

using Area = ScreenAreas::Area;

int readArea(InputFile& file, ScreenAreas& areas, Area area) {
    const AreaSpan where = areas.span(area);
    return file.readAt(static_cast<std::uint64_t>(where.position - 1), areas.hold(area));
}

}  // namespace

ScreenFileBytes readScreenFileBytes(const std::string& path, ScreenAreas& areas, const WakeUp* cancel) {
    InputFile file(path, cancel);
    return readScreenFileBytes(file, areas);
}

ScreenFileBytes readScreenFileBytes(InputFile& file, ScreenAreas& areas) {
    areas.clear();
    ScreenFileBytes result;
    if ((result.error = file.error()) != 0) return result;
    if ((result.error = readArea(file, areas, Area::Header)) != 0) return result;
    result.screenFile = ScreenFile(areas).checkSignature();
    if (result.screenFile) {
        // The map lies within the first 72 KB, the colour table may lie anywhere up to 16 MB: in the
        // order of a stream, and a stream keeps nothing before the area that comes next.
        if ((result.error = readArea(file, areas, Area::Map)) != 0) return result;
        Area rest[] = {Area::Patterns, Area::Colors};
        if (areas.span(Area::Colors).position < areas.span(Area::Patterns).position) std::swap(rest[0], rest[1]);
        for (const Area area : rest) {
            file.forgetBefore(static_cast<std::uint64_t>(areas.span(area).position - 1));
            if ((result.error = readArea(file, areas, area)) != 0) return result;
        }
    }
    // A pipe or a device has no size of its own: what was read stands for it.
    result.size = file.size();
    return result;
}

}  // namespace s2draw
