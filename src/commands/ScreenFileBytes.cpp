#include "commands/ScreenFileBytes.h"

#include <algorithm>

#include "image/MemorySource.h"
#include "image/ScreenPicture.h"
#include "platform/InputFile.h"

namespace s2draw {

ScreenFileBytes readScreenFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    ScreenFileBytes result;
    InputFile file(path);
    if ((result.error = file.error()) != 0) return result;
    if ((result.error = file.readUpTo(bytes, HeaderSize)) != 0) return result;

    MemorySource header(bytes);
    ScreenFile screen(header);
    result.screenFile = screen.checkSignature();
    if (result.screenFile) {
        const auto reach = static_cast<std::size_t>(furthestPosition(screen.readPlaces()));
        if ((result.error = file.readUpTo(bytes, reach)) != 0) return result;
    }
    // A pipe or a device has no size of its own: what was read stands for it.
    result.size = std::max<std::uint64_t>(file.size(), bytes.size());
    return result;
}

}  // namespace s2draw
