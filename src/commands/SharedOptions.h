#pragma once
// The options that several commands share, each defined here once with its name, its help and its
// check, so that `--raw gray` or `-o FILE` means the same to every command that takes it.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codecs/RawFile.h"

namespace s2draw {

// The RAW kinds by the names that users give them: gray (the dialogue's 8-bit RAW) and rgb (its
// 24-bit RAW). Nothing for any other name.
std::optional<RawKind> rawKindNamed(std::string_view name);

// "-" names standard input, which can be read only once: the usage error's reason when more than
// one of a command's inputs is "-", or nothing.
std::optional<std::string> standardInputTakenTwice(const std::vector<std::string>& inputs);

// The picture that import and make read: a PNG, or a RAW with --raw.
void addPictureArgument(CLI::App& app, std::string& picture);
void addRawOption(CLI::App& app, std::optional<RawKind>& raw);

// -o FILE, with the command's own words for what FILE is.
CLI::Option* addOutputOption(CLI::App& app, std::string& output, const std::string& help);
// --force, with the command's own words for what it replaces.
void addForceFlag(CLI::App& app, bool& force, const std::string& help);
// -q, --quiet, with the command's own words for what it leaves out.
void addQuietFlag(CLI::App& app, bool& quiet, const std::string& help);

}  // namespace s2draw
