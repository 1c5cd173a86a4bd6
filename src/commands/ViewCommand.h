#pragma once
// s2draw view [OPTIONS] FILE...: parses the options and runs the terminal viewer (view/Viewer) on
// the files, giving it the reading that every command does and the words of its status row
// (commands/ViewStatusRow). The keys are view/Viewer's, listed in its header.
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
