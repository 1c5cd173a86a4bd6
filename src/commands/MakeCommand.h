#pragma once
// `s2draw make [OPTIONS] PICTURE -o FILE`: a new screen file made from a picture, its patterns
// packed into the least area that the format allows.
namespace s2draw {

int runMakeCommand(int argc, char** argv);

}  // namespace s2draw
