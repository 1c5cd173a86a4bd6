#pragma once
// What import and make share: the picture file read by its name (a PNG, or with --raw a RAW of
// the dialogue's layouts), a whole file's bytes, and an output put in place through a temporary
// file and a rename, with convert's rules for a name that is taken.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/InputPicture.h"
#include "codecs/RawLayout.h"

namespace s2draw {

// The failure line ("s2draw: NAME: reason"), or nothing when the picture is read.
std::optional<std::string> readPictureFile(const std::string& path, std::optional<OutputKind> raw, InputPicture& picture);

// All of a file's bytes; the failure line when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// The --raw option's value: gray or rgb.
std::optional<OutputKind> rawKindOf(const std::string& name);

// The failure line when output may not be written (commands/OutputChecks: a file without force,
// what is not a file, or one of the inputs never).
std::optional<std::string> outputRefusalLine(const std::string& output, bool force, const std::vector<std::string>& inputs);

// Writes bytes to a temporary file beside output and renames it onto the name. keepModeOf, when
// given, is a file whose permissions the output takes (the file that it replaces).
std::optional<std::string> putOutput(const std::string& output, const std::vector<std::uint8_t>& bytes, bool replace,
                                     const std::string& keepModeOf = {});

}  // namespace s2draw
