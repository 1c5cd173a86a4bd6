#pragma once
// What the commands share: reading a screen file's areas by its Linux name, and what the read
// found (an error, the signature, the size). The wording of what goes wrong is in commands/Messages.
//
// Only the four areas that its picture reads are read (format/ScreenAreas), each where it lies: the
// header, the map and the colour table with one positioned read each, the patterns that the map's
// words use in pieces of their span. So a job holds well under 1 MB of the file whatever its fields
// say, and a named pipe or a device, read in order, keeps no more.
#include <cstdint>
#include <string>

#include "format/ScreenAreas.h"
#include "format/ScreenReading.h"

namespace s2draw {

class InputFile;
class WakeUp;

// What a read of a screen file found; the bytes themselves are in the areas it fills.
struct ScreenFileRead {
    int error = 0;            // errno of opening or reading; the rest holds only when 0
    bool screenFile = false;  // the signature is there; then every area is held
    std::uint64_t size = 0;   // the file's size (for a pipe or a device: the bytes read)
};

// Leaves in areas the file's areas (only the header when the signature is missing). A wait for a
// stream's bytes ends at a stop request (error EINTR), or, when cancel is given, at its ring alone
// (ECANCELED).
ScreenFileRead readScreenAreas(const std::string& path, ScreenAreas& areas, const WakeUp* cancel = nullptr);
// The same from a file opened already.
ScreenFileRead readScreenAreas(InputFile& file, ScreenAreas& areas);

// The file's reading (format/ScreenReading): its areas, and when the signature is there, its
// places, map words and picture from one walk over them.
ScreenFileRead readScreenFile(const std::string& path, ScreenReading& reading, const WakeUp* cancel = nullptr);
ScreenFileRead readScreenFile(InputFile& file, ScreenReading& reading);

}  // namespace s2draw
