#pragma once
// What a command looks at before it writes an output, so that an output never replaces what the
// run reads or what is not a regular file: a folder, a device or a pipe under the output's name
// (through any links) is left as it is, a file is replaced only when the user says so, and a file
// that is one of the inputs (the same file, whatever the spelling of its names) never. Two outputs
// are one when their names lead to one place, not when their text is alike.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/OutputFile.h"

namespace s2draw {

// The name that stands for standard input as an input, and for standard output as an output
// ("./-" names a file called "-").
inline constexpr std::string_view StandardStreamName = "-";

// The files that a run reads, as their names lead to them now ("-": standard input); nothing for
// a name that cannot be looked up (the reading reports why). Empty names are left out.
std::vector<std::optional<FileIdentity>> inputIdentities(std::span<const std::string> inputs);
std::optional<FileIdentity> inputIdentity(const std::string& input);

// Why output may not be written, or nothing when it may. replace: an existing file may be
// replaced; force: even one that has other names (hard links), which would keep the old content.
std::optional<std::string> outputRefusal(const std::string& output, bool replace, bool force,
                                         std::span<const std::optional<FileIdentity>> inputs);

// Why an output may not go to standard output, or nothing when it may: a terminal shows no PNG or
// screen file (unless the user forces it), and an input is never written over. holds: what the
// output is ("a picture").
std::optional<std::string> standardOutputRefusal(bool force, std::string_view holds,
                                                 std::span<const std::optional<FileIdentity>> inputs);

// The first two outputs that lead to one place (the earlier's index, then the later's), or nothing.
// places: each output's place as outputPlace gives it (nothing for a folder that cannot be looked
// up: that output is compared by its text, and its write says what is wrong).
std::optional<std::pair<std::size_t, std::size_t>> sharedOutput(std::span<const std::string> outputs,
                                                                 std::span<const std::optional<OutputPlace>> places);

}  // namespace s2draw
