#pragma once
// `s2draw studio FILE [--port N]`: the studio of FILE in the browser, served on 127.0.0.1 until
// SIGINT or SIGTERM. It prints one line, the address to open (with its token), and nothing more on
// standard output; at a signal it stops taking requests, ends those it has (a save is finished,
// never cut in half) and exits 0.
//
// It runs as a program of its own (s2draw-studio), which `s2draw studio` starts in its place: the
// server library's own libraries (TLS, compression) would otherwise be loaded at the start of
// every command, which takes as long as a whole conversion.
#include <string>
#include <string_view>

#include "commands/Messages.h"

namespace s2draw {

inline constexpr std::string_view StudioSummary = "edit a screen file in the browser, saved as import saves";

// The program that serves the studio, as it is named where it lies.
inline constexpr std::string_view StudioProgram = "s2draw-studio";

// The line of `s2draw studio` when its program cannot be started.
inline std::string studioStartFailure(int error) {
    return failureLine("studio", "cannot start " + std::string(StudioProgram) + ": " + systemReason(error));
}

int runStudioCommand(int argc, char** argv);

}  // namespace s2draw
