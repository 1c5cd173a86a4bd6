#pragma once
// A helper program of s2draw's run in place of this process (execv), found from where the running
// binary lies: a command whose libraries would slow every other command's start lives in one.
#include <span>
#include <string_view>

namespace s2draw {

// Runs the first of places (paths relative to the running binary's folder) that can be run, with
// arguments (argv[0] is replaced by its path). Returns only when none can: the errno of the last.
int runHelperProgram(std::span<const std::string_view> places, char** arguments);

}  // namespace s2draw
