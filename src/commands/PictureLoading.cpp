/*
 * Loads a screen file in two stages, bytes into areas and areas into a picture, and returns the
 * reason when the first one fails.
 */
#include "commands/PictureLoading.h"

#include "commands/Messages.h"
#include "commands/ScreenFileBytes.h"
#include "platform/InputFile.h"

namespace s2draw {

std::string loadPicture(const std::string& name, ScreenAreas& areas, ScreenPicture& picture, const WakeUp* cancel) {
    InputFile file(name, cancel);
    return loadPicture(file, areas, picture);
}

std::string loadPicture(InputFile& file, ScreenAreas& areas, ScreenPicture& picture) {
    const ScreenFileBytes read = readScreenFileBytes(file, areas);
    // Comes before the signature test, since screenFile means nothing after an error.
    if (read.error != 0) return systemReason(read.error);
    if (!read.screenFile) return std::string(NotScreenFile);
    ScreenFile screen(areas);
    screen.readPlaces();
    readPicture(screen, picture);
    return {};
}

}  // namespace s2draw
