#pragma once
// What a command writes to standard output (info's lines, a picture for -o -, the help), written at
// once, with no buffer between: a write that fails is known there with its cause, and the command
// says why on standard error ("s2draw: standard output: No space left on device"). A reader that
// went away is such a failure too: SIGPIPE is ignored for the dialogue's sake, as coreutils tools
// report a broken pipe when it is.
#include <cstdint>
#include <span>
#include <string_view>

namespace s2draw {

// All the bytes, or false once the failure is reported.
bool writeToStandardOutput(std::span<const std::uint8_t> bytes);
bool writeToStandardOutput(std::string_view text);

}  // namespace s2draw
