#pragma once
// A screen file's whole picture, by its Linux name, as every command reads it: the areas through
// readScreenFileBytes (commands/ScreenFileBytes), the picture through format/ScreenPicture.
#include <string>

#include "format/ScreenAreas.h"
#include "format/ScreenPicture.h"

namespace s2draw {

class InputFile;
class WakeUp;

// Reads the file into picture, with areas as the buffers (reused from call to call). Returns why it
// cannot be read ("No such file or directory", NotScreenFile), or empty when picture holds it. A
// wait for a stream's bytes ends at a stop request, or, when cancel is given, at its ring alone.
std::string loadPicture(const std::string& name, ScreenAreas& areas, ScreenPicture& picture,
                        const WakeUp* cancel = nullptr);
// The same from a file opened already.
std::string loadPicture(InputFile& file, ScreenAreas& areas, ScreenPicture& picture);

}  // namespace s2draw
