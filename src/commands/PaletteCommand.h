#pragma once
// s2draw palette: a screen file's colour table as a palette file (codecs/PaletteFile) that GIMP,
// Aseprite, Photoshop or a tile editor loads, in convert's colours; put back with
// `import --palette-file`.
namespace s2draw {

int runPaletteCommand(int argc, char** argv);

}  // namespace s2draw
