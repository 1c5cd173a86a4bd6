/*
 * Finds the running binary's folder through /proc/self/exe and tries execv on each place in turn;
 * a successful execv does not return, so the loop goes on only after a failure.
 */
#include "platform/HelperProgram.h"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>

namespace s2draw {

int runHelperProgram(std::span<const std::string_view> places, char** arguments) {
    char binary[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", binary, sizeof binary - 1);
    if (length <= 0) return errno;
    std::string folder(binary, static_cast<std::size_t>(length));
    // The slash stays: /usr/bin/tool leaves /usr/bin/.
    folder.erase(folder.rfind('/') + 1);
    int error = ENOENT;
    for (const std::string_view place : places) {
        std::string path = folder + std::string(place);
        arguments[0] = path.data();
        ::execv(path.c_str(), arguments);
        error = errno;
    }
    return error;
}

}  // namespace s2draw
