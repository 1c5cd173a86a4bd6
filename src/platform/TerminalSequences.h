#pragma once
// Every fixed escape sequence that s2draw sends to a terminal, in one list, and the ones that put a
// terminal right again, written once for every way out (the end of a run, the crash handler, the
// preview's leaving). Sequences built with numbers (cursor moves and places, the colours of a
// picture's symbols) are made where they are used, from the forms given here in comments; the
// body of a picture (a sixel DCS from libsixel, a kitty command's keys and data, block symbols in
// SGR colours from libchafa) is made by its drawing mode in display/modes.
#include <string_view>

namespace s2draw::sequence {

// The text screen (console/ScreenTarget).
constexpr std::string_view Home = "\x1b[H";
constexpr std::string_view ClearScreen = "\x1b[2J";
// ESC [nA and ESC [nB move n rows up and down, ESC [nG to column n, ESC [row;colH to a place.
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";
constexpr std::string_view SteadyUnderline = "\x1b[4 q";  // the answer editor's overwrite mode
constexpr std::string_view SteadyBlock = "\x1b[2 q";      // the answer editor's insert mode
// The rest of the row erased in the current background: a status row's end, and the end of
// convert's progress line (after a carriage return).
constexpr std::string_view EraseRestOfRow = "\x1b[K";

// The graphics screen (display/TerminalOutput).
constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view ResetColours = "\x1b[0m";
// Black as the palette's black: pen 16 of the 256 colours is 0, 0, 0 where the ANSI black (40)
// may be a theme's dark grey. Terminals of 16 colours get what they have.
constexpr std::string_view BlackBackground = "\x1b[0;48;5;16m";
constexpr std::string_view BlackBackground16 = "\x1b[0;40m";
// The status row's text: light grey on the black, or on 16 colours the terminal's own white on black.
constexpr std::string_view StatusText = "\x1b[0;38;5;250;48;5;16m";
constexpr std::string_view StatusText16 = "\x1b[0;37;40m";
constexpr std::string_view StringTerminator = "\x1b\\";  // ends a picture cut short, and each kitty chunk
// A kitty graphics command: its keys and data follow, then StringTerminator.
constexpr std::string_view KittyCommandStart = "\x1b_G";
constexpr std::string_view DeleteKittyImages = "\x1b_Ga=d\x1b\\";

// Queries, each answered by a reply that ends in the byte given with it.
constexpr std::string_view AskCursorPosition = "\x1b[6n";     // ESC [row;colR
constexpr std::string_view AskDeviceAttributes = "\x1b[c";    // ESC [?...c, 4 among them: sixel
constexpr std::string_view AskCellSize = "\x1b[16t";          // ESC [6;height;widtht

// Putting the terminal right.
// After the text screen's own writing: the cursor shown again in the terminal's default shape.
constexpr std::string_view CursorBack = "\x1b[0 q\x1b[?25h";
// Leaving the graphics screen: colours reset, the text screen back, cleared, cursor home and shown.
constexpr std::string_view LeaveGraphics = "\x1b[0m\x1b[?1049l\x1b[2J\x1b[H\x1b[?25h";
// Whatever state a crash or a signal found: a picture cut short ended, colours reset, the cursor
// shown in its default shape. Sent by the signal handlers, so a plain constant; they send
// LeaveAlternateScreen before it only where the preview is shown, since on the text screen that
// sequence would move the cursor to wherever it was last saved.
constexpr std::string_view TerminalReset = "\x1b\\\x1b[0m\x1b[0 q\x1b[?25h";

}  // namespace s2draw::sequence
