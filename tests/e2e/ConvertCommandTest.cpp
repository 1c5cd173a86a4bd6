// `s2draw convert` as a user runs it: every format against the dialogue's own RAW outputs of the
// same files, the PNG read back by libpng and by Pillow, the refusals that must leave every file as
// it was, and a batch with a bad file in the middle.
#include <gtest/gtest.h>

#include <png.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "generator/ScreenFileBuilder.h"
#include "support/AddressSpace.h"
#include "codecs/RawFile.h"
#include "support/CommandRun.h"
#include "support/GeneratedInputs.h"
#include "support/PngRead.h"
#include "support/PipeWriter.h"
#include "support/PtyProcess.h"
#include "support/TempDir.h"
#include "support/TinyMount.h"
#include "support/WaitUntil.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

// The reference that a converted picture is held against. Both strings are whole RAW files, and
// pixelPosition counts a file's bytes from 1, so both accessors take 1 off to get an offset into
// the string. Neither checks its bounds: x and y must lie in 0 to 511, and the strings must have
// their full size.
struct Picture {
    std::string gray;  // the dialogue's Gray8 file
    std::string rgb;   // the dialogue's Rgb24 file
    std::uint8_t index(int x, int y) const {
        // The cast to an unsigned byte matters where char is signed: index 200 would otherwise
        // come out as -56 and match nothing.
        return static_cast<std::uint8_t>(gray[static_cast<std::size_t>(pixelPosition(RawKind::Gray8, x, y) - 1)]);
    }
    std::array<std::uint8_t, 3> color(int x, int y) const {
        const auto at = static_cast<std::size_t>(pixelPosition(RawKind::Rgb24, x, y) - 1);
        return {static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
                static_cast<std::uint8_t>(rgb[at + 2])};
    }
};

// Every pixel holds the dialogue's index, and the palette gives it the dialogue's colour.
void expectSamePicture(const PngImage& png, const Picture& dialogue, const std::string& what) {
    // These checks guard the loop below: with 512 by 512 pixels and 256 palette entries, no pixel
    // offset and no 8-bit index can run past its vector. A failed ASSERT leaves this function
    // only, so the calling test goes on with its next check.
    ASSERT_EQ(png.error, "") << what;
    ASSERT_EQ(png.width, 512u) << what;
    ASSERT_EQ(png.height, 512u) << what;
    ASSERT_EQ(png.bitDepth, 8) << what;
    ASSERT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE) << what;
    ASSERT_EQ(png.palette.size(), 256u) << what;
    ASSERT_EQ(png.pixels.size(), 512u * 512u) << what;
    // Both loops stop at the fifth wrong pixel. A picture that is wrong throughout would otherwise
    // report 262,144 failures.
    int wrong = 0;
    for (int y = 0; y < 512 && wrong < 5; ++y) {
        for (int x = 0; x < 512 && wrong < 5; ++x) {
            const std::uint8_t index = png.pixels[static_cast<std::size_t>(y) * 512 + x];
            // Index and colour are compared separately because either can be wrong alone. Two
            // palette entries may hold the same colour, so a wrong index could still look right,
            // and a right index shows the wrong colour when its palette entry is wrong.
            if (index != dialogue.index(x, y) || png.palette[index] != dialogue.color(x, y)) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is index " << int(index)
                              << ", the dialogue's " << int(dialogue.index(x, y));
                ++wrong;
            }
        }
    }
}

// For each input the two RAW files of the dialogue are the reference. The gray and rgb outputs
// must equal them byte for byte, while the PNG is decoded first and compared pixel by pixel, since
// its compressed bytes have no counterpart in the dialogue.
TEST(ConvertCommand, EveryFormatGivesTheDialoguesIndicesAndColours) {
    // Besides the generated inputs, a picture of each kind that the PNG encoder codes its own way:
    // stored, matched at tile rows' starts, matched at every byte.
    std::vector<GeneratedInput> inputs = generatedInputs();
    inputs.push_back({"random patterns over 2 MB", randomScreenFile(21, 1u << 21).bytes()});
    inputs.push_back({"random patterns over 256 KB", randomScreenFile(22, 256 * 1024).bytes()});
    inputs.push_back({"runs of 32 bytes over 256 KB", randomScreenFile(23, 256 * 1024, 32).bytes()});
    for (const GeneratedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        const Picture dialogue{dialogueRaw(input.bytes, RawKind::Gray8), dialogueRaw(input.bytes, RawKind::Rgb24)};
        // The sizes are asserted before anything reads the reference, because Picture indexes its
        // strings unchecked and a short one would be read past its end.
        ASSERT_EQ(dialogue.gray.size(), static_cast<std::size_t>(freshImageSize(RawKind::Gray8)));
        ASSERT_EQ(dialogue.rgb.size(), static_cast<std::size_t>(freshImageSize(RawKind::Rgb24)));

        TempDir dir;
        writeFile(dir / "in.s2d", input.bytes);
        const CommandRun gray = runCommand(dir, "convert -f gray in.s2d");
        EXPECT_EQ(gray.exitCode, 0) << gray.errors;
        EXPECT_TRUE(readFile(dir / "in.raw") == dialogue.gray) << "gray differs from the dialogue's";
        // This output needs a name of its own: both RAW formats would otherwise go to in.raw,
        // which the gray run has just made, and an existing output is refused without --force.
        const CommandRun rgb = runCommand(dir, "convert -f rgb -o rgb.raw in.s2d");
        EXPECT_EQ(rgb.exitCode, 0) << rgb.errors;
        EXPECT_TRUE(readFile(dir / "rgb.raw") == dialogue.rgb) << "rgb differs from the dialogue's";

        const CommandRun png = runCommand(dir, "convert in.s2d");
        EXPECT_EQ(png.exitCode, 0) << png.errors;
        EXPECT_EQ(png.out + png.errors, "") << "one file converts silently";
        expectSamePicture(readPngWithLibpng(readFile(dir / "in.png")), dialogue, "libpng");
        // A second decoder reads the same file, so a PNG that only libpng accepts does not pass.
        // An empty result counts as a failure and not as a skip, but the loop still goes on to the
        // other inputs.
        if (const auto pillow = readPngWithPillow((dir / "in.png").string())) {
            expectSamePicture(*pillow, dialogue, "Pillow");
        } else {
            ADD_FAILURE() << "/usr/bin/python3 with Pillow is missing (scripts/setup.sh installs python3-pil)";
        }
    }
}

// A colour table near 16 MB, patterns spread over 1 MB, and bytes after the picture's last: the
// same picture from the file and from a named pipe, which is read in order and only as far as the
// picture reaches, by convert and by the dialogue alike.
TEST(ConvertCommand, AFarColourTableAndANamedPipeGiveThePlainFilesPicture) {
    ScreenFileBuilder screen(ScreenLayout{0x1234, 0x0800, ScreenFileBuilder::ColorFieldLimit - 1000});
    std::uint32_t seed = 7;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bytes in every run.
    // The low bits of such a generator repeat quickly, the lowest one simply alternating between 0
    // and 1, which is why the map entries and the patterns are taken from higher bits by a shift.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
        // The map is filled row by row: the remainder is the column and the quotient the row. The
        // modulo keeps each entry within 0 to 32767, so its top bit stays clear.
        screen.setMapEntry(tile % MapTiles, tile / MapTiles, static_cast<MapEntry>((next() >> 8) % 32768));
    }
    for (int index = 0; index < 256; ++index) screen.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(next()));
    // The sum is a new string, so the loop below changes this copy and not the builder. Anything
    // set through the builder has to be set before this line to reach the file.
    std::string bytes = screen.bytes() + std::string(100'000, '\x5A');
    // Random patterns round the map (the first 1 MB past the header and the map).
    for (std::size_t at = screen.patternOffset(0); at < (1u << 20); ++at) {
        // The map's 8192 bytes are stepped over, since random bytes there would undo the entries
        // set above. The loop starts at the first pattern, so the header before it is kept too.
        if (at < screen.mapOffset() || at >= screen.mapOffset() + 8192) bytes[at] = static_cast<char>(next() >> 16);
    }
    const Picture dialogue{dialogueRaw(bytes, RawKind::Gray8), dialogueRaw(bytes, RawKind::Rgb24)};

    TempDir dir;
    writeFile(dir / "far.s2d", bytes);
    const CommandRun plain = runCommand(dir, "convert far.s2d");
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    const std::string png = readFile(dir / "far.png");
    expectSamePicture(readPngWithLibpng(png), dialogue, "the file");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    {
        // Opening a named pipe for reading blocks until something opens it for writing, so the
        // writer is made before the command runs. The braces end its life before the next writer
        // is made for the same pipe, and so there are never two of them at once.
        const PipeWriter writer(dir / "pipe", {{bytes}}, false);
        const CommandRun piped = runCommand(dir, "convert -o pipe.png pipe");
        ASSERT_EQ(piped.exitCode, 0) << piped.errors;
    }
    EXPECT_TRUE(readFile(dir / "pipe.png") == png) << "the pipe gives the file's PNG";
    // The dialogue on the same pipe gives the picture that convert gives, in either kind.
    for (const auto& [kind, raw] : {std::pair{"1", &dialogue.gray}, std::pair{"0", &dialogue.rgb}}) {
        SCOPED_TRACE(std::string("the dialogue, kind ") + kind);
        // The four answers come in the order of the dialogue's questions: input file, output file,
        // preview off, and the RAW format, where 1 is grayscale and 0 is RGB.
        writeFile(dir / "answers", std::string("pipe\r\npipe.raw\r\n0\r\n") + kind + "\r\n");
        // Both rounds write to the same name. Without the removal the second would start with the
        // gray file of the first in its way; in the first round there is nothing to remove, which
        // is no error.
        fs::remove(dir / "pipe.raw");
        {
            const PipeWriter writer(dir / "pipe", {{bytes}}, false);
            const CommandRun piped = runCommand(dir, "<answers");
            ASSERT_EQ(piped.exitCode, 0) << piped.errors;
        }
        EXPECT_TRUE(readFile(dir / "pipe.raw") == *raw);
    }

    // info tells the same of both but the name and the size: a pipe's is what the picture reached.
    auto facts = [&dir](const std::string& name) {
        const CommandRun run = runCommand(dir, "info --json " + name);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // The false turns the parser's exceptions off, so output that is not JSON gives a
        // discarded value. The check for an object is then needed, because erasing a key from
        // anything else throws.
        nlohmann::json object = nlohmann::json::parse(run.out, nullptr, false);
        if (object.is_object()) {
            object.erase("file");
            object.erase("size");
        }
        return object;
    };
    const nlohmann::json plainFacts = facts("far.s2d");
    // The table's place as info reports it is not the bare field from the layout: the field was
    // set to the limit less 1000, and the table begins 17 bytes further on.
    EXPECT_EQ(plainFacts["color_base"], ScreenFileBuilder::ColorFieldLimit - 1000 + 17);
    const PipeWriter writer(dir / "pipe", {{bytes}}, false);
    EXPECT_EQ(facts("pipe"), plainFacts);
}

// Five bits become eight by shifting left by 3 and filling the low three bits with the component's
// top three: 31 gives 248 + 7 = 255, 1 gives 8 + 0 = 8, and 16 gives 128 + 4 = 132. White thus
// reaches 255, where the shift alone would stop at 248. Red sits in the lowest five bits of the
// word, as 0x8010 shows.
TEST(ConvertCommand, FullRangeRepeatsTheHighBitsInTheLowOnes) {
    ScreenFileBuilder screen;
    screen.setColor(0, 0x7FFF);
    screen.setColor(1, 0x0421);  // 1, 1, 1
    screen.setColor(2, 0x8010);  // red 16, bit 15 ignored
    TempDir dir;
    writeFile(dir / "in.s2d", screen.bytes());
    const CommandRun run = runCommand(dir, "convert --full-range in.s2d");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const PngImage png = readPngWithLibpng(readFile(dir / "in.png"));
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[0], (std::array<std::uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(png.palette[1], (std::array<std::uint8_t, 3>{8, 8, 8}));
    EXPECT_EQ(png.palette[2], (std::array<std::uint8_t, 3>{132, 0, 0}));
    // Exit code 2 marks a command refused for its options, whereas a file that could not be
    // converted gives 1. With --force an output already in place cannot be the cause.
    EXPECT_EQ(runCommand(dir, "convert --full-range -f gray --force in.s2d").exitCode, 2) << "PNG only";
}

// Only what follows the last dot is replaced, so a.b.s2d keeps its inner dot. A name without an
// extension gains one, and a leading dot does not start an extension, so .hidden becomes
// .hidden.png. Without -d the output lands beside its input; with -d only the file name is kept
// and the input's folder is dropped.
TEST(ConvertCommand, OutputNamesReplaceTheLastExtension) {
    TempDir dir;
    const std::string screen = randomScreenFile(5, 4096).bytes();
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "out");
    writeFile(dir / "sub/a.b.s2d", screen);
    writeFile(dir / "sub/plain", screen);
    writeFile(dir / "sub/.hidden", screen);
    EXPECT_EQ(runCommand(dir, "convert -q sub/a.b.s2d sub/plain sub/.hidden").exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "sub/a.b.png"));
    EXPECT_TRUE(fs::exists(dir / "sub/plain.png"));
    EXPECT_TRUE(fs::exists(dir / "sub/.hidden.png"));
    EXPECT_EQ(runCommand(dir, "convert -f rgb -d out sub/a.b.s2d sub/plain").exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "out/a.b.raw"));
    EXPECT_TRUE(fs::exists(dir / "out/plain.raw"));
}

// The folder holds only what the test put there and the outputs it names: no temporary file.
void expectOnly(const fs::path& folder, std::vector<std::string> names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names) << folder;
}

// What a folder holds, name by name: a file's bytes (by their hash), a link's target, or the kind of
// thing it is.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> held;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::path& path = entry.path();
        // The lookup makes the entry at once with an empty text, so a thing of some other kind
        // still appears by name and the maps differ when it comes or goes.
        std::string& what = held[path.filename().string()];
        // Links have to be tested first, because the other tests follow them: a link to in.s2d
        // would count as a regular file, and a command that replaced the link with a copy of the
        // file would go unnoticed.
        if (fs::is_symlink(path)) {
            what = "link to " + fs::read_symlink(path).string();
        } else if (fs::is_regular_file(path)) {
            const std::string bytes = readFile(path);
            // std::hash promises equal results only within one run of a program, which is enough
            // here, as both snapshots are taken by the same test process.
            what = "file of " + std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
        } else if (fs::is_fifo(path)) {
            what = "pipe";
        } else if (fs::is_directory(path)) {
            what = "folder of " + std::to_string(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
        }
    }
    return held;
}

TEST(ConvertCommand, RefusalsLeaveEveryFileAsItWas) {
    const std::string screen = randomScreenFile(6, 4096).bytes();
    struct Case {
        const char* what;
        const char* arguments;
        int exitCode;
        const char* error;
    };
    // Code 2 stands for a command refused as a whole, 1 for a file that failed. Some cases depend
    // on what is absent: old.s2d does not exist while old.png does, so the message shows that the
    // input is looked at before the output's name is.
    const Case cases[] = {
        {"wrong signature", "convert note.txt", 1,
         "s2draw: note.txt: not a screen file (it does not start with \"SEGA SATURN SCR\")\n"},
        {"missing input", "convert gone.s2d", 1, "s2draw: gone.s2d: No such file or directory\n"},
        {"a missing input is told before its output's name", "convert old.s2d", 1,
         "s2draw: old.s2d: No such file or directory\n"},
        {"existing output", "convert -o old.png in.s2d", 1,
         "s2draw: old.png: already exists (use --force to replace it)\n"},
        {"two inputs, one output", "convert -d . in.s2d ./in.s2d", 2,
         "s2draw: ./in.png: both in.s2d and ./in.s2d would be written to it; nothing was converted\n"},
        {"two inputs, one output through a link", "convert in.s2d here/in.s2d", 2,
         "s2draw: here/in.png: both in.s2d and here/in.s2d would be written to it; nothing was converted\n"},
        {"-o with two inputs", "convert -o x.png in.s2d note.txt", 2, "s2draw convert: -o names the output of one FILE only"},
        {"the input as its own output, even with --force", "convert --force -o in.s2d in.s2d", 1,
         "s2draw: in.s2d: is one of the inputs; it is left as it is\n"},
        {"a RAW input as its own output", "convert --force -f gray shot.raw", 1,
         "s2draw: shot.raw: is one of the inputs; it is left as it is\n"},
        {"a link to the input as the output", "convert --force -o to-input.png in.s2d", 1,
         "s2draw: to-input.png: is one of the inputs; it is left as it is\n"},
        {"a pipe as the output, even with --force", "convert --force -o pipe in.s2d", 1,
         "s2draw: pipe: is not a file; it is left as it is\n"},
        {"a link to a pipe", "convert --force -o to-pipe in.s2d", 1, "s2draw: to-pipe: is not a file; it is left as it is\n"},
        {"a link to a device", "convert --force -o to-null in.s2d", 1,
         "s2draw: to-null: is not a file; it is left as it is\n"},
        {"a link to a folder", "convert --force -o to-folder in.s2d", 1,
         "s2draw: to-folder: is not a file; it is left as it is\n"},
        {"a link that leads nowhere", "convert --force -o to-nowhere in.s2d", 1,
         "s2draw: to-nowhere: is not a file; it is left as it is\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "in.s2d", screen);
        // The content is a good screen file, so nothing but the name can cause the refusal: -f
        // gray replaces .raw with .raw, and the output would be the input itself.
        writeFile(dir / "shot.raw", screen);
        // The text has the signature's letters in the wrong case, so a comparison that ignored
        // case would let the file through.
        writeFile(dir / "note.txt", "SEGA saturn scr, but not quite");
        writeFile(dir / "old.png", "precious");
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        fs::create_directory(dir / "folder");
        // Relative targets are looked up from the link's own folder, so these links hold wherever
        // the temporary folder lies. gone.png is not created, which makes to-nowhere a dangling
        // link, and here leads back to the folder itself, so here/in.s2d and in.s2d are one file
        // under two names.
        fs::create_symlink("in.s2d", dir / "to-input.png");
        fs::create_symlink("pipe", dir / "to-pipe");
        fs::create_symlink("/dev/null", dir / "to-null");
        fs::create_symlink("folder", dir / "to-folder");
        fs::create_symlink("gone.png", dir / "to-nowhere");
        fs::create_symlink(".", dir / "here");
        const std::map<std::string, std::string> before = snapshot(dir.path());
        const CommandRun run = runCommand(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only as much of the message as the case lists is compared, so usage text that follows
        // the expected words does not matter.
        EXPECT_EQ(run.errors.substr(0, std::string(c.error).size()), c.error);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST(ConvertCommand, OutputsGoWhereTheirNamesLead) {
    TempDir dir;
    const std::string screen = randomScreenFile(10, 4096).bytes();
    writeFile(dir / "in.s2d", screen);
    ASSERT_EQ(runCommand(dir, "convert in.s2d").exitCode, 0);
    const std::string png = readFile(dir / "in.png");

    const CommandRun piped = runCommand(dir, "convert -o - in.s2d");
    EXPECT_EQ(piped.exitCode, 0) << piped.errors;
    EXPECT_TRUE(piped.out == png) << "-o - writes the PNG to standard output";
    const CommandRun raw = runCommand(dir, "convert -f gray -o - in.s2d");
    EXPECT_EQ(raw.exitCode, 0) << raw.errors;
    EXPECT_TRUE(raw.out == dialogueRaw(screen, RawKind::Gray8));

    // The shell opens the file for appending, which leaves its content alone. A plain > would
    // empty the input before the program even started, and the last check could not tell who had
    // done it.
    const CommandRun appended = runCommand(dir, "convert -o - in.s2d >>in.s2d");
    EXPECT_EQ(appended.exitCode, 1);
    EXPECT_EQ(appended.errors, "s2draw: standard output: is one of the inputs; nothing is written to it\n");
    EXPECT_TRUE(readFile(dir / "in.s2d") == screen);

    // A link to a file: the file is replaced, the link stays.
    fs::create_directory(dir / "real");
    writeFile(dir / "real/out.png", "old");
    fs::create_symlink("real/out.png", dir / "link.png");
    const CommandRun linked = runCommand(dir, "convert --force -o link.png in.s2d");
    EXPECT_EQ(linked.exitCode, 0) << linked.errors;
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(readFile(dir / "real/out.png") == png);
    expectOnly(dir / "real", {"out.png"});

    // Standard output's own link, when standard output is a pipe: refused, and the link stays.
    fs::create_symlink("/proc/self/fd/1", dir / "to-stdout");
    // /proc/self means whichever process follows the link, so for the converter it leads to its
    // own standard output, here the pipe to wc. The exit code of a pipeline is that of its last
    // command, so the refusal is read from the error text instead.
    const CommandRun toPipe = runCommand(dir, "convert --force -o to-stdout in.s2d | wc -c");
    EXPECT_EQ(toPipe.errors, "s2draw: to-stdout: is not a file; it is left as it is\n");
    // Some versions of wc pad the count with blanks. The first character that is not a blank must
    // be where "0" and the line's end are found: a count of 10 would start one character earlier
    // and fail.
    EXPECT_EQ(toPipe.out.find_first_not_of(" "), toPipe.out.find("0\n")) << "nothing went down the pipe";
    EXPECT_TRUE(fs::is_symlink(dir / "to-stdout"));

    PtyOptions atTerminal;
    atTerminal.arguments = {"convert", "-o", "-", "in.s2d"};
    atTerminal.workingDirectory = dir.path();
    PtyProcess terminal(atTerminal);
    EXPECT_EQ(terminal.waitForExit().exitCode, 1);
    EXPECT_TRUE(terminal.screen().shows("s2draw: standard output: is a terminal; a picture is not written to it"))
        << terminal.screen().text();
}

TEST(ConvertCommand, ForceReplacesWithAFileOfOrdinaryPermissions) {
    TempDir dir;
    writeFile(dir / "in.s2d", randomScreenFile(7, 4096).bytes());
    writeFile(dir / "in.png", "old");
    const CommandRun again = runCommand(dir, "convert --force in.s2d");
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(readPngWithLibpng(readFile(dir / "in.png")).error, "");
    expectOnly(dir.path(), {"in.png", "in.s2d"});

    // A new file is made as any new file is: what 0666 leaves after the umask.
    fs::remove(dir / "in.png");
    // The umask is set in the shell that std::system starts, so the test process keeps its own.
    // 0666 without the bits of 027 is 0640, and a file that kept the tighter 0600 usual for
    // temporary files would fail the check below.
    ASSERT_EQ(std::system(("cd " + shellQuoted(dir.path().string()) + " && umask 027 && '" S2DRAW_BINARY
                           "' convert in.s2d").c_str()),
              0);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "in.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(ConvertCommand, AFolderThatRefusesWritesGetsNothing) {
    TempDir dir;
    writeFile(dir / "in.s2d", randomScreenFile(8, 4096).bytes());
    TinyMount medium(dir / "medium", "size=1m");
    if (!medium.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root here; the read-only folder is not tried";
    writeFile(dir / "medium/in.png", "old");
    // The old file has to be written before this, while the mount still takes writes. A read-only
    // mount refuses root as well, whereas root would pass over a folder's missing write
    // permission, and mounting needs root here.
    ASSERT_TRUE(medium.makeReadOnly());
    const CommandRun run = runCommand(dir, "convert --force -d medium in.s2d");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: medium/in.png: Read-only file system\n");
    expectOnly(dir / "medium", {"in.png"});
    EXPECT_EQ(readFile(dir / "medium/in.png"), "old");
}

TEST(ConvertCommand, ADiskThatFillsLeavesNoPartOfTheOutputAndKeepsTheOldFile) {
    TempDir dir;
    // Random pixels do not compress: the PNG needs about 263 KB, more than the disk holds.
    writeFile(dir / "in.s2d", randomScreenFile(9, 1 << 21).bytes());
    TinyMount disk(dir / "disk", "size=128k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tiny tmpfs needs root here; the full disk is not tried";
    // The old file takes 40,000 of the disk's 131,072 bytes and must survive, so only about 90,000
    // are left for the new one. The write therefore fails part way, after some output already
    // exists that has to be cleared up.
    const std::string old(40000, 'o');
    writeFile(dir / "disk/in.png", old);
    const CommandRun run = runCommand(dir, "convert --force -d disk in.s2d");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: disk/in.png: No space left on device\n");
    expectOnly(dir / "disk", {"in.png"});
    EXPECT_TRUE(readFile(dir / "disk/in.png") == old);
}

TEST(ConvertCommand, ABadFileInTheMiddleOfABatchFailsAlone) {
    TempDir dir;
    std::vector<std::string> screens;
    std::string arguments = "convert -j 3 -f gray";
    for (int k = 0; k < 7; ++k) {
        const std::string name = "f" + std::to_string(k) + ".s2d";
        // The good files grow from 8,192 to 57,344 bytes and each has its own seed, so their
        // pictures differ and an output that one worker wrote under another file's name would
        // show. The contents are kept to work out each reference after the run.
        screens.push_back(k == 3 ? std::string("not a screen file") : randomScreenFile(40 + k, 8192 * (k + 1)).bytes());
        writeFile(dir / name, screens.back());
        arguments += " " + name;
    }
    const CommandRun run = runCommand(dir, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "s2draw: f3.s2d: not a screen file (it does not start with \"SEGA SATURN SCR\")\n"
              "6 converted, 1 failed\n")
        << "no progress line without a terminal";
    EXPECT_FALSE(fs::exists(dir / "f3.raw"));
    for (int k = 0; k < 7; ++k) {
        if (k == 3) continue;
        SCOPED_TRACE(k);
        EXPECT_TRUE(readFile(dir / ("f" + std::to_string(k) + ".raw")) == dialogueRaw(screens[static_cast<std::size_t>(k)], RawKind::Gray8));
    }
}

TEST(ConvertCommand, AFileThatCannotGetItsMemoryFailsAloneAndNothingAborts) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "AddressSanitizer's address space cannot be limited";
    TempDir dir;
    // Patterns spread over 2 MB: a job holds about 3 MB for one of these.
    std::vector<std::string> batch{"convert", "-q", "--force", "-j", "8", "-d", "out"};
    for (int k = 0; k < 8; ++k) {
        const std::string name = "f" + std::to_string(k) + ".s2d";
        writeFile(dir / name, randomScreenFile(300 + k, 1 << 21).bytes());
        batch.push_back(name);
    }
    fs::create_directory(dir / "out");
    const std::uint64_t least = leastAddressSpace([&](std::uint64_t limit) {
        // The search tries this command many times over. Without --force, the output left by one
        // success would make the next try fail as already existing, and the search would take that
        // for too little memory.
        return runWithAddressSpace(dir, {"convert", "--force", "-d", "out", "f0.s2d"}, limit).exitCode == 0;
    });
    ASSERT_GT(least, 0u);
    // From room for one job to room for all eight: whatever the threads and buffers that a limit
    // allows, each file is converted or has its line, and the run ends with its summary.
    for (std::uint64_t extra = 0; extra <= 80; extra += 8) {
        SCOPED_TRACE(std::to_string(extra) + " MiB more than one file needs");
        // Old outputs are cleared for every limit, so a PNG found after the run was made by that
        // run and is not left over from a roomier one.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        const CommandRun run = runWithAddressSpace(dir, batch, least + (extra << 20));
        // An allocation failure that nobody catches ends a C++ program by SIGABRT, which would
        // show here as a signal.
        EXPECT_EQ(run.signal, 0) << run.errors;
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
        // Where even a file's line cannot get its memory, the line says "a file" for its name.
        const std::string nameless = "s2draw: not enough memory to convert a file\n";
        std::size_t unnamed = 0;
        for (auto at = run.errors.find(nameless); at != std::string::npos; at = run.errors.find(nameless, at + 1)) ++unnamed;
        std::size_t named = 0;
        std::size_t withNothing = 0;
        for (int k = 0; k < 8; ++k) {
            const std::string name = "f" + std::to_string(k);
            // Each file falls into one of three groups: it has a line of its own, it has neither
            // such a line nor an output, or it has an output, which must then be a readable PNG.
            if (run.errors.find("s2draw: " + name + ".s2d: not enough memory to convert it\n") != std::string::npos) {
                ++named;
            } else if (!fs::exists(dir / "out" / (name + ".png"))) {
                ++withNothing;
            } else {
                EXPECT_EQ(readPngWithLibpng(readFile(dir / "out" / (name + ".png"))).error, "") << name;
            }
        }
        // A line without a name cannot be matched to its file, so the counts are compared instead:
        // as many files must be left without a trace as there are nameless lines.
        EXPECT_EQ(withNothing, unnamed) << "a file with neither its output nor a line: " << run.errors;
        const std::size_t failed = named + unnamed;
        const std::string summary = std::to_string(8 - failed) + " converted, " + std::to_string(failed) + " failed\n";
        // All names are two characters long, so every named line has the same length, and the
        // total proves that nothing else was printed. With two named lines and one nameless, the
        // summary must read "5 converted, 3 failed".
        EXPECT_EQ(run.errors.size(), named * std::string("s2draw: f0.s2d: not enough memory to convert it\n").size() +
                                         unnamed * nameless.size() + summary.size())
            << "only those lines and the summary: " << run.errors;
        EXPECT_TRUE(run.errors.ends_with(summary)) << run.errors;
    }
}

TEST(ConvertCommand, ATerminationSignalLeavesNoTemporaryFile) {
    TempDir dir;
    // The second input is a named pipe that never gets a writer: the batch cannot end before the
    // signal, however fast or busy the machine (a signal that came once every output had its name
    // would end nothing). The other worker goes on through the large files meanwhile, so the
    // signal may also find a file being written.
    std::vector<std::string> arguments{"convert", "-j", "2", "-d", "out", "r0.s2d", "hold.s2d"};
    writeFile(dir / "r0.s2d", randomScreenFile(100, 1 << 21).bytes());
    for (int k = 1; k < 8; ++k) {
        const std::string name = "r" + std::to_string(k) + ".s2d";
        writeFile(dir / name, randomScreenFile(100 + k, 1 << 21).bytes());
        arguments.push_back(name);
    }
    ASSERT_EQ(::mkfifo((dir / "hold.s2d").c_str(), 0600), 0);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // The folder is emptied for the second signal too. Outputs of the first round would
        // satisfy the wait below at once, before the new run had done anything, and would also be
        // refused as already existing.
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        PtyOptions options;
        options.arguments = arguments;
        options.workingDirectory = dir.path();
        options.standardInput = "/dev/null";
        options.standardOutput = dir / "stdout";
        options.standardError = dir / "stderr";
        PtyProcess run(options);
        const auto outputs = [&dir] {
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(dir / "out")) names.push_back(entry.path().filename().string());
            return names;
        };
        // A name without .tmp is a finished output. Waiting for one proves that the batch is under
        // way, so the signal does not merely hit a program that is still starting.
        const auto anOutputIsInPlace = [&outputs] {
            const std::vector<std::string> names = outputs();
            return std::any_of(names.begin(), names.end(),
                               [](const std::string& name) { return name.find(".tmp") == std::string::npos; });
        };
        ASSERT_TRUE(waitUntil(anOutputIsInPlace)) << readFile(dir / "stderr");
        run.signal(signal);
        const bool ended = waitUntil([&] { return run.hasEnded(); });
        const PtyExit exit = run.waitForExit();
        ASSERT_TRUE(ended) << "the signal did not end the batch";
        EXPECT_EQ(exit.signal, signal);
        EXPECT_EQ(readFile(dir / "stderr"), "") << "no failure is reported for the files that the signal stopped";
        // Whatever is left must have its final name and be a complete PNG: files finished before
        // the signal may stay, a half-written one may not.
        for (const std::string& name : outputs()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            EXPECT_EQ(readPngWithLibpng(readFile(dir / "out" / name)).error, "") << name;
        }
    }
}

// Whether the process holds name open on a descriptor of its own (past the standard three).
bool holdsOpen(pid_t pid, const fs::path& name) {
    // Each entry under /proc/PID/fd is a link to the file that the descriptor has open, so the
    // name is resolved to its canonical path before the two are compared. The error code takes the
    // place of exceptions, as the process may end while it is being looked at.
    std::error_code error;
    const fs::path target = fs::canonical(name, error);
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        // The standard descriptors are open from the program's start, perhaps on the very terminal
        // that is asked about, so a match there would not show that a worker has reached its
        // input.
        if (std::stoi(entry.path().filename().string()) <= 2) continue;
        if (fs::read_symlink(entry.path(), error) == target) return true;
    }
    return false;
}

// A worker that waits for an input that nothing writes (a named pipe with no writer, the terminal)
// and the main thread that waits for the workers, the progress line's clock among them, and info
// waiting so too: a stop ends every wait, the run dies of the signal, and nothing is reported or
// left behind.
TEST(ConvertCommand, AStopEndsEveryWaitForAnInputThatNothingWrites) {
    TempDir dir;
    writeFile(dir / "a.s2d", randomScreenFile(70, 8192).bytes());
    writeFile(dir / "b.s2d", randomScreenFile(71, 8192).bytes());
    ASSERT_EQ(::mkfifo((dir / "silent.s2d").c_str(), 0600), 0);
    struct Case {
        const char* what;
        const char* input;
        const char* jobs;
        bool progressLine;  // standard error at the terminal: the line's clock is redrawn meanwhile
    };
    const Case cases[] = {
        {"a named pipe that nobody writes, beside two files", "silent.s2d", "2", false},
        {"the same with the progress line", "silent.s2d", "2", true},
        {"the terminal, on the one worker", "/dev/tty", "1", false},
        {"info on the pipe", "silent.s2d", nullptr, false},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.what) + ", " + strsignal(signal));
            fs::remove_all(dir / "out");
            fs::create_directory(dir / "out");
            PtyOptions options;
            // The empty text only stands in for a null jobs value, from which no std::string may
            // be made. The next line then replaces the whole list with the info command, so it is
            // never passed on.
            options.arguments = {"convert", "-j", c.jobs ? c.jobs : "", "-d", "out", "a.s2d", c.input, "b.s2d"};
            if (!c.jobs) options.arguments = {"info", "a.s2d", c.input, "b.s2d"};
            options.workingDirectory = dir.path();
            if (!c.progressLine) options.standardError = dir / "stderr";
            PtyProcess run(options);
            const fs::path waitedFor = c.input[0] == '/' ? fs::path("/proc/" + std::to_string(run.pid()) + "/fd/0")
                                                         : dir / c.input;
            // The wait also stops when the run has ended, so a program that gives up early fails
            // the next check at once instead of using up the time limit.
            ASSERT_TRUE(waitUntil([&] { return holdsOpen(run.pid(), waitedFor) || run.hasEnded(); }));
            ASSERT_TRUE(run.running()) << "the batch waits for its input";
            run.signal(signal);
            const PtyExit exit = run.waitForExit();
            EXPECT_FALSE(exit.timedOut) << "a wait went on past the stop";
            EXPECT_EQ(exit.signal, signal) << "dies of the signal";
            if (!c.progressLine) {
                EXPECT_EQ(readFile(dir / "stderr"), "") << "the stopped file is no failure";
            }
            for (const auto& entry : fs::directory_iterator(dir / "out")) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
            }
        }
    }
}

TEST(ConvertCommand, AProgressLineAtATerminalIsErasedAtTheEnd) {
    TempDir dir;
    std::vector<std::string> arguments{"convert", "-j", "1"};
    for (int k = 0; k < 30; ++k) {
        const std::string name = "p" + std::to_string(k) + ".s2d";
        writeFile(dir / name, randomScreenFile(200 + k, 1 << 21).bytes());
        arguments.push_back(name);
    }
    PtyOptions options;
    options.arguments = arguments;
    options.workingDirectory = dir.path();
    PtyProcess run(options);
    const PtyExit end = run.waitForExit();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 0);
    // output() holds everything the program sent, while screen() shows what is left once the
    // terminal has acted on it. The same text must therefore be found in the first and be gone
    // from the second.
    EXPECT_NE(run.output().find(" of 30 files, "), std::string::npos) << "a progress line was drawn";
    EXPECT_EQ(run.screen().text().find(" of 30 files"), std::string::npos) << "and erased: " << run.screen().text();
    EXPECT_TRUE(run.screen().shows("30 converted, 0 failed"));

    PtyOptions quiet = options;
    // The options go in right after the command's name, ahead of the files. --force is needed
    // because the first run has left all 30 PNGs in the folder.
    quiet.arguments.insert(quiet.arguments.begin() + 1, {"-q", "--force"});
    PtyProcess silent(quiet);
    EXPECT_EQ(silent.waitForExit().exitCode, 0);
    EXPECT_EQ(silent.output().find(" files, "), std::string::npos);
}

TEST(ConvertCommand, ANarrowTerminalGetsAProgressLineThatFitsOrNone) {
    TempDir dir;
    // --force lets the four widths share one folder, as each run after the first finds the outputs
    // of the one before.
    std::vector<std::string> arguments{"convert", "-j", "1", "--force"};
    for (int k = 0; k < 30; ++k) {
        const std::string name = "p" + std::to_string(k) + ".s2d";
        writeFile(dir / name, randomScreenFile(400 + k, 4096).bytes());
        arguments.push_back(name);
    }
    const struct {
        int columns;
        const char* drawn;  // what the line shows, or null for none
    } cases[] = {{30, " of 30 files, "}, {20, "/30"}, {8, "/30"}, {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        PtyOptions options;
        options.arguments = arguments;
        options.workingDirectory = dir.path();
        options.columns = c.columns;
        PtyProcess run(options);
        EXPECT_EQ(run.waitForExit().exitCode, 0);
        if (c.drawn) {
            EXPECT_NE(run.output().find(c.drawn), std::string::npos) << "a progress line was drawn";
        } else {
            EXPECT_EQ(run.output().find("/30"), std::string::npos) << "no progress line";
        }
        // Nothing is left of it on any row: the summary alone, wrapped as the width makes it.
        std::string text = run.screen().text();
        // The terminal breaks the 22 characters of the summary at its width: at 8 columns they
        // fill three rows, "30 conve", "rted, 0 " and "failed". Without blanks and line ends the
        // text is the same at every width, and any remnant of a progress line would still show.
        std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n'; });
        EXPECT_EQ(text, "30converted,0failed") << run.screen().text();
    }
}

TEST(ConvertCommand, UsageErrorsSayWhatIsWrong) {
    TempDir dir;
    const std::string dash = " is taken for an option; a FILE that starts with - goes after --)\n";
    // None of the named files exists, so a usage message with code 2 also shows that the options
    // are judged before a file is opened. 0 and 1025 lie just outside the two ends of the allowed
    // range.
    const struct {
        const char* arguments;
        std::string firstLine;
    } cases[] = {
        {"convert -j abc x.s2d", "s2draw convert: --jobs: 'abc' is not a whole number from 1 to 1024\n"},
        {"convert --jobs=0 x.s2d", "s2draw convert: --jobs: '0' is not a whole number from 1 to 1024\n"},
        {"convert -j 1025 x.s2d", "s2draw convert: --jobs: '1025' is not a whole number from 1 to 1024\n"},
        {"convert -lead.s2d", "s2draw convert: FILE is required ('-lead.s2d'" + dash},
        {"convert x.s2d -lead.s2d", "s2draw convert: The following argument was not expected: -lead.s2d ('-lead.s2d'" + dash},
        {"info -lead.s2d", "s2draw info: FILE is required ('-lead.s2d'" + dash},
        {"convert -q", "s2draw convert: FILE is required\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = runCommand(dir, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        // Only the first line is compared, its line end included. If there were no line end, npos
        // + 1 would wrap to 0 and leave an empty text, which matches no case.
        EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), c.firstLine);
    }
    // The same name gets past the option parser here and fails only when the file is looked for,
    // with the message of any missing input.
    const CommandRun afterDashes = runCommand(dir, "convert -- -lead.s2d");
    EXPECT_EQ(afterDashes.errors, "s2draw: -lead.s2d: No such file or directory\n") << "-- ends the options";
    EXPECT_NE(runCommand(dir, "convert --help").out.find("1 to 1024"), std::string::npos) << "the limit of --jobs";
}

TEST(ConvertCommand, HelpListsTheOptionsAndUsageErrorsExitWith2) {
    TempDir dir;
    const CommandRun top = runCommand(dir, "--help");
    EXPECT_EQ(top.exitCode, 0);
    // The blanks on both sides tie the match to the list of commands, so the word in a running
    // sentence is not enough.
    EXPECT_NE(top.out.find("  convert "), std::string::npos);
    EXPECT_NE(top.out.find("  info "), std::string::npos);
    const CommandRun help = runCommand(dir, "convert --help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--format", "--full-range", "-o", "--out-dir", "--force", "--jobs", "--quiet"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // One command for each kind of mistake: no file, an unknown format, a number out of range, an
    // unknown option, and -o together with -d. Whatever the mistake, the message must point to the
    // command's own help.
    for (const char* arguments : {"convert", "convert -f jpeg x.s2d", "convert -j 0 x.s2d", "convert --bogus x.s2d",
                                  "convert -o a.png -d out x.s2d"}) {
        const CommandRun run = runCommand(dir, arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.errors.find("s2draw convert --help"), std::string::npos) << arguments << ": " << run.errors;
    }
}

}  // namespace
}  // namespace s2draw::test
