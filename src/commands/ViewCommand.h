#pragma once
// s2draw view [OPTIONS] FILE...: the whole 512 x 512 image of each screen file on the terminal, in
// the drawing mode that the preview would choose and through the same display code, fitted with
// square pixels and centred on the alternate screen, redrawn when the terminal changes size. A
// status row gives the file's name, its place in the list, the zoom and the keys:
//   q, Esc, Enter, Ctrl+C   end           + -              zoom: fitted, 2x, 4x, 8x
//   arrows, h j k l         pan           n p, PgDn PgUp   next and previous file
//   c                       colour, or the indices as gray levels
// The files are read as convert and info read them (bytes past the end read as 0); one that
// cannot be read or is no screen file shows why in the status row, and the others can be viewed.
//
// Without a terminal, or on one that cannot show pictures (TERM unset, empty or "dumb"), one line on
// standard error says why and the exit code is 1. Every way out gives the terminal back as it was
// found: a key, SIGINT, SIGTERM or SIGHUP (after which it dies of the signal) and a crash (through
// the emergency restore of platform/Signals).
namespace s2draw {

// argv[0] is "view"; returns the exit code.
int runViewCommand(int argc, char** argv);

}  // namespace s2draw
