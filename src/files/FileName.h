#pragma once
// The checks that a file name passes before anything is opened, as plain functions of the name.
//
// On Linux there are no drive letters: a name with a drive prefix ("C:x", "C:\x") names a drive
// that does not exist. Both "\" and "/" separate the parts of a name, and a "\" is opened as "/",
// so DOS-style names reach the folders they mean. "." and ".." are judged on the letters of the
// name (a ".." above the root is refused); the name is then opened as written, so links are
// followed the way Linux follows them.
#include <string>
#include <string_view>

#include "base/Bytes.h"

namespace s2draw {

// The longest completed path (the current directory for a relative name, and the name).
inline constexpr std::size_t MaxCompletedPath = 129;

// 54 for a console, serial or printer device name ("SCRN:" in any case), 68 for "PIPE:",
// 0 for every other name. serialPort is set to 1 or 2 for "COM1:" and "COM2:", whose answer
// depends on the machine having the port.
struct DeviceVerdict {
    int error = 0;
    int serialPort = 0;
};
DeviceVerdict checkDeviceName(ByteView name);

struct NameVerdict {
    int error = 0;             // 64 for a refused name, 0 otherwise
    bool drivePrefix = false;  // the name starts with a drive letter and a colon
    bool absolute = false;     // after any drive prefix, the name starts with a separator
    std::string path;          // the name as Linux opens it: separators as "/"
};
// The character and part checks of a name (not yet completed).
NameVerdict checkName(ByteView name);

// The completed path of a checked name without a drive prefix: currentDirectory joined with a
// relative name, "." and ".." resolved. Empty when a ".." climbs above the root.
std::string completePath(const NameVerdict& name, std::string_view currentDirectory);

}  // namespace s2draw
