#pragma once
// A screen file read by its Linux name, as every command reads it: its whole picture (the areas
// through readScreenAreas of commands/ScreenFileRead, the picture through format/ScreenPicture),
// its whole reading, or what an edit reads of it; and all of the bytes of an input that is read
// whole (a picture, a palette file, a table).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/ScreenAreas.h"
#include "format/ScreenPicture.h"
#include "format/ScreenReading.h"

namespace s2draw {

class InputFile;
class WakeUp;

// Reads the file into picture, with areas as the buffers (reused from call to call). Returns why it
// cannot be read ("No such file or directory", NotScreenFile), or empty when picture holds it. A
// wait for a stream's bytes ends at a stop request, or, when cancel is given, at its ring alone.
std::string loadScreenPicture(const std::string& name, ScreenAreas& areas, ScreenPicture& picture,
                              const WakeUp* cancel = nullptr);
// The same from a file opened already.
std::string loadScreenPicture(InputFile& file, ScreenAreas& areas, ScreenPicture& picture);

// The file's whole reading (format/ScreenReading: areas, places, map words, picture) for the ways
// that need more than the picture; why it cannot be read, or empty.
std::string loadScreen(const std::string& name, ScreenReading& reading, const WakeUp* cancel = nullptr);
std::string loadScreen(InputFile& file, ScreenReading& reading);

// All of a file's bytes; the failure line when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);
// The same from a file opened already: 0, or the errno of the failing read.
int readWholeFile(InputFile& file, std::vector<std::uint8_t>& bytes);

// A screen file that an edit reads: its reading by its areas, and when whole is asked (a stream,
// which can be read only once, whose bytes go to an output) all of its bytes too, read only after
// its signature is there, so that an endless stream that is no screen file costs nothing. Else
// bytes stay empty. Why it cannot be read, or empty.
std::string loadScreenToEdit(InputFile& file, bool whole, ScreenReading& reading, std::vector<std::uint8_t>& bytes);

// The bytes of a file that map words can reach (about 2 MB from its pattern base on), as far as
// it has them: where allocate looks for a pattern that the file holds already. 0, or the errno.
int readReach(InputFile& file, const ScreenReading& reading, std::vector<std::uint8_t>& bytes);

}  // namespace s2draw
