#pragma once
// The command line around the dialogue: the converter itself takes no arguments, but like any
// Linux tool it answers --help and --version, hands a command's name and what follows to that
// command, and refuses anything else before it starts.
#include <span>
#include <string>
#include <string_view>

namespace s2draw {

struct Command;

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse, Command };
    Action action = Action::Run;
    std::string text;  // what to print: the help or version text, or the refusal (for stderr)
    const s2draw::Command* command = nullptr;  // for Action::Command: the one the first argument names
};

CommandLine parseCommandLine(std::span<const std::string_view> arguments);

}  // namespace s2draw
