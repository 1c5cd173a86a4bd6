#pragma once
// `s2draw import [OPTIONS] [PICTURE] SCREENFILE`: an edit (a picture, a sheet of the distinct
// tiles, the map, the colours) put back into a screen file, changing only the bytes that it must.
// Its inputs are read, and the edit applied, through commands/EditFile, as the studio's are.
namespace s2draw {

int runImportCommand(int argc, char** argv);

}  // namespace s2draw
