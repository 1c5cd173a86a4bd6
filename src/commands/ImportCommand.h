#pragma once
// `s2draw import [OPTIONS] PICTURE SCREENFILE`: an edited picture put back into a screen file,
// changing only the bytes that it must.
namespace s2draw {

int runImportCommand(int argc, char** argv);

}  // namespace s2draw
