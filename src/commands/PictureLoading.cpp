#include "commands/PictureLoading.h"

#include "commands/Messages.h"
#include "commands/ScreenFileBytes.h"
#include "image/MemorySource.h"

namespace s2draw {

std::string loadPicture(const std::string& name, std::vector<std::uint8_t>& bytes, ScreenPicture& picture) {
    const ScreenFileBytes read = readScreenFileBytes(name, bytes);
    if (read.error != 0) return systemReason(read.error);
    if (!read.screenFile) return std::string(NotScreenFile);
    MemorySource source(bytes);
    ScreenFile screen(source);
    screen.readPlaces();
    readPicture(screen, picture);
    return {};
}

}  // namespace s2draw
