#pragma once
// What tiles, palette and map share: one screen file read as convert reads it (its picture and its
// map words), one result made of it, and that result put out through the one output path. The
// output is looked at before the file is read, so that a refusal costs nothing, and nothing is
// written unless the result is whole.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "commands/OutputPath.h"
#include "format/ScreenPicture.h"
#include "image/Color.h"

namespace s2draw {

// What the three commands take alike: the screen file, -o and --force.
struct ExportOptions {
    std::string screenFile;
    std::string output;
    bool force = false;
};
// FILE, -o (required; outputHelp says what it names) and --force.
void addExportOptions(CLI::App& app, ExportOptions& options, const std::string& outputHelp);

// The picture and the map words (tile row * 64 + column) of the file.
using ExportMaker =
    std::function<std::vector<std::uint8_t>(const ScreenPicture& picture, std::span<const MapEntry, TileCount> words)>;

// Reads screenFile ("-": standard input), makes the result and writes it to output; returns the
// command's exit status (0 written, 1 a file failed), every failure said on standard error.
int exportFromScreenFile(const std::string& screenFile, const OutputTarget& output, const ExportMaker& make);

// The palette of convert's PNG: each 5-bit component times 8, so that what is exported agrees with
// a converted picture to the byte.
std::array<Rgb, ColorCount> convertPalette(const ScreenPicture& picture);

}  // namespace s2draw
