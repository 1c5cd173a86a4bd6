// A name made to act on a terminal (an escape sequence, bytes outside UTF-8) reaches standard error
// quoted, with its control bytes escaped, from every command that names it in a message.
#include <gtest/gtest.h>

#include <string>

#include "support/CommandRun.h"
#include "support/GeneratedInputs.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

// 0xFF occurs nowhere in valid UTF-8, and ESC [31m would turn a terminal's text red. Both bytes
// are legal in a Linux file name, which bars only '/' and NUL.
const std::string Crafted = "a\x1b[31mb\xff.s2d";
// Shell quoting: printable runs stand in '...', other bytes as octal in $'...', so 0x1B gives \033
// and 0xFF gives \377. The pieces touch, so a shell reads them back as one word.
const std::string Shown = "'a'$'\\033''[31mb'$'\\377''.s2d'";

TEST(CraftedNames, ReachStandardErrorQuoted) {
    struct Case {
        const char* what;
        std::string arguments;
        // In these cases 1 goes with a file at fault, 2 with a command line at fault.
        int exitCode;
        std::string errors;
    };
    // The folder "d\x1b" is never created, so the clash of the two outputs must be found before
    // the inputs are opened.
    const Case cases[] = {
        {"convert: an input that is no screen file", "convert " + shellQuoted(Crafted), 1,
         "s2draw: " + Shown + ": not a screen file (it does not start with \"SEGA SATURN SCR\")\n"},
        {"convert: an output that exists", "convert -o " + shellQuoted(Crafted) + " in.s2d", 1,
         "s2draw: " + Shown + ": already exists (use --force to replace it)\n"},
        {"convert: two inputs, one output", "convert -d out in.s2d " + shellQuoted("d\x1b/in.s2d"), 2,
         "s2draw: out/in.png: both in.s2d and 'd'$'\\033''/in.s2d' would be written to it; nothing was converted\n"},
        {"info: a file that cannot be read", "info " + shellQuoted(Crafted + "/x"), 1,
         "s2draw: 'a'$'\\033''[31mb'$'\\377''.s2d/x': Not a directory\n"},
        {"view: a drawing mode that does not exist", "view --mode " + shellQuoted("x\x1b]0;t\a") + " in.s2d", 2,
         "s2draw view: no drawing mode 'x'$'\\033'']0;t'$'\\a' (sixel, kitty, symbols, symbols256, symbols16)\n"
         "Try 's2draw view --help' for more information.\n"},
        {"an option that the parser does not know", "convert " + shellQuoted("--x\x1b[2J") + " in.s2d", 2,
         "s2draw convert: The following argument was not expected: --x$'\\033'[2J\n"
         "Try 's2draw convert --help' for more information.\n"},
        {"the dialogue: an argument it does not take", shellQuoted("\x1b[2J"), 2,
         "s2draw: unexpected argument ''$'\\033''[2J' (s2draw takes no arguments; it asks its questions)\n"
         "Try 's2draw --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "in.s2d", generatedInputs().front().bytes);
        // One plain text file serves three cases: an input without the signature, an output
        // already there, and a non-folder in the middle of a path.
        writeFile(dir / Crafted, "a file to keep");
        const CommandRun run = runCommand(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors, c.errors);
    }

    // info's text names the file as the messages do; its JSON keeps JSON's own escaping.
    TempDir dir;
    // Now the name holds a real screen file, so that info succeeds and prints it.
    writeFile(dir / Crafted, generatedInputs().front().bytes);
    const CommandRun text = runCommand(dir, "info " + shellQuoted(Crafted));
    EXPECT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_EQ(text.out.substr(0, Shown.size() + 1), Shown + "\n");
    const CommandRun json = runCommand(dir, "info --json " + shellQuoted(Crafted));
    const std::string start = "{\"file\":\"a\\u001b[31mb\xef\xbf\xbd.s2d\",";
    EXPECT_EQ(json.out.substr(0, start.size()), start);
}

}  // namespace
}  // namespace s2draw::test
