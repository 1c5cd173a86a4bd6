// `s2draw import` and `s2draw make` as a user runs them: convert then import gives the original
// bytes back (indexed PNG, RGB PNG, both RAW kinds), an edit lands and reads back, every refusal
// leaves every file as it was (a full disk included), and a made file converts to the picture.
#include <gtest/gtest.h>

#include <png.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "generator/ScreenFileBuilder.h"
#include "support/AddressSpace.h"
#include "support/CommandRun.h"
#include "support/GeneratedInputs.h"
#include "support/PngRead.h"
#include "support/PngWrite.h"
#include "support/TempDir.h"
#include "support/TinyMount.h"

namespace s2draw::test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder (and its subfolders) with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder, so two snapshots taken at different times compare
    // with ==, and a file added, removed or altered makes them differ. Folders themselves are not
    // recorded, so an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    }
    return files;
}

TEST(ImportCommand, ConvertThenImportGivesTheOriginalBytes) {
    // A fresh folder for every input lets the file names repeat without one input's results
    // reaching the next.
    for (const GeneratedInput& input : generatedInputs()) {
        SCOPED_TRACE(input.name);
        TempDir dir;
        writeFile(dir / "in.s2d", input.bytes);
        // Without -o the picture lands beside the input as in.png, the name that the steps below
        // read.
        ASSERT_EQ(runCommand(dir, "convert -q in.s2d").exitCode, 0);
        ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
        ASSERT_EQ(runCommand(dir, "convert -q -f rgb -o rgb.raw in.s2d").exitCode, 0);
        ASSERT_EQ(runCommand(dir, "convert -q --full-range -o full.png in.s2d").exitCode, 0);
        writeFile(dir / "rgb.png", asRgbPng(readFile(dir / "in.png"), false));
        writeFile(dir / "rgba16.png", asRgbPng(readFile(dir / "in.png"), true));
        // These strings are pasted into the command line as they are, so an entry may carry
        // options in front of its file name.
        for (const std::string picture : {"in.png", "full.png", "rgb.png", "rgba16.png", "--raw gray gray.raw", "--raw rgb rgb.raw"}) {
            SCOPED_TRACE(picture);
            // From the second picture on, back.s2d is already there, and without --force the
            // import would refuse to replace it.
            const CommandRun run = runCommand(dir, "import " + picture + " in.s2d -o back.s2d --force");
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            // The summary goes to the error stream even on success. Zero counts matter as much as
            // equal bytes: they show that import found nothing to do, not that it rewrote the same
            // values.
            EXPECT_EQ(run.errors, "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 0 colours changed\n");
            EXPECT_TRUE(readFile(dir / "back.s2d") == input.bytes);
        }
        // A file put in the old one's place would have another inode number, so comparing the
        // numbers shows a replacement that equal bytes would hide.
        struct stat before {}, after {};
        ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &before), 0);
        EXPECT_EQ(runCommand(dir, "import -q in.png in.s2d --in-place").exitCode, 0);
        ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino) << "an import that changes nothing leaves the file itself alone";
    }
}

TEST(ImportCommand, AnEditLandsInPlaceAndReadsBack) {
    TempDir dir;
    writeFile(dir / "in.s2d", randomScreenFile(21, 1 << 20).bytes());  // spread wide: few tiles share
    ::chmod((dir / "in.s2d").c_str(), 0640);
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
    std::string edited = readFile(dir / "gray.raw");
    const std::size_t pixel = 512 + 512 * 100 + 200;  // pixel 200,100 of tile 25,12
    edited[pixel] = static_cast<char>(edited[pixel] + 1);
    writeFile(dir / "edited.raw", edited);
    const CommandRun run = runCommand(dir, "import --raw gray edited.raw in.s2d --in-place");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "1 tile changed, 64 pattern bytes written, 0 patterns allocated, 0 colours changed\n");
    ASSERT_EQ(runCommand(dir, "convert -q -f gray --force -o back.raw in.s2d").exitCode, 0);
    EXPECT_TRUE(readFile(dir / "back.raw") == edited);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "in.s2d").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file it replaces keeps its permissions";
    EXPECT_EQ(snapshot(dir.path()).size(), 4u) << "no temporary file left";
}

TEST(ImportCommand, SharedPatternsRefusedOrAllocated) {
    TempDir dir;
    ScreenFileBuilder builder;  // every map word 0: every tile reads one pattern
    TilePattern pattern;
    pattern.fill(3);
    builder.setPattern(0, pattern);
    builder.setColor(3, 0x7FFF);
    builder.setColor(4, 0x001F);
    writeFile(dir / "in.s2d", builder.bytes());
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
    std::string edited = readFile(dir / "gray.raw");
    edited[512 + 512 * 8 + 8] = 4;  // pixel 8,8, the first of tile 1,1
    writeFile(dir / "edited.raw", edited);

    const auto files = snapshot(dir.path());
    const CommandRun refused = runCommand(dir, "import --raw gray edited.raw in.s2d -o out.s2d");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors,
              "s2draw: edited.raw: tile 1,1 (pixels 8,8 to 15,15) shares pattern bytes with tile 0,0\n"
              "s2draw: edited.raw: 1 tile cannot change where it is; --allocate gives it a pattern of its own\n");
    EXPECT_EQ(snapshot(dir.path()), files);

    const CommandRun dry = runCommand(dir, "import --dry-run --allocate --raw gray edited.raw in.s2d");
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.errors, "1 tile changed, 64 pattern bytes written, 1 pattern allocated, 0 colours changed; a dry run: nothing written\n");
    EXPECT_EQ(snapshot(dir.path()), files) << "a dry run writes nothing";

    ASSERT_EQ(runCommand(dir, "import -q --allocate --raw gray edited.raw in.s2d -o out.s2d").exitCode, 0);
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o back.raw out.s2d").exitCode, 0);
    EXPECT_TRUE(readFile(dir / "back.raw") == edited);
    const std::string out = readFile(dir / "out.s2d");
    // Every byte of the file as it was but tile 1,1's map word, which now names its own pattern.
    const std::size_t word = builder.mapOffset() + 2 * 65;
    ASSERT_GT(out.size(), builder.bytes().size()) << "the new pattern lies after the end";
    EXPECT_NE(out.substr(word, 2), builder.bytes().substr(word, 2));
    std::string expected = builder.bytes();
    expected.replace(word, 2, out.substr(word, 2));
    EXPECT_TRUE(out.substr(0, expected.size()) == expected);
}

TEST(ImportCommand, AnEndlessScreenFileEndsWithALineThatNamesIt) {
    if (!addressSpaceLimitsWork()) GTEST_SKIP() << "AddressSanitizer's address space cannot be limited";
    TempDir dir;
    writeFile(dir / "in.s2d", ScreenFileBuilder().bytes());
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
    const std::string line = "s2draw: /dev/zero: not a screen file (it does not start with \"SEGA SATURN SCR\")\n";
    const std::vector<std::vector<std::string>> runs = {
        {"import", "--dry-run", "--raw", "gray", "gray.raw", "/dev/zero"},
        {"import", "--raw", "gray", "gray.raw", "/dev/zero", "-o", "out.s2d"},
        {"make", "--raw", "gray", "gray.raw", "--template", "/dev/zero", "-o", "made.s2d"},
    };
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        const CommandRun run = runWithAddressSpace(dir, arguments, std::uint64_t{400} << 20);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors, line);
    }
    EXPECT_FALSE(fs::exists(dir / "out.s2d"));
    EXPECT_FALSE(fs::exists(dir / "made.s2d"));
}

TEST(ImportCommand, PaletteIntoTheFileThatALinkLeadsTo) {
    TempDir dir;
    ScreenFileBuilder builder;
    for (int index = 0; index < 256; ++index) builder.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(0x8000 | index));
    writeFile(dir / "in.s2d", builder.bytes());
    fs::create_symlink("in.s2d", dir / "link.s2d");
    ASSERT_EQ(runCommand(dir, "convert -q -o in.png in.s2d").exitCode, 0);
    const PngImage png = readPngWithLibpng(readFile(dir / "in.png"));
    PngContent content;
    content.samples.assign(png.pixels.begin(), png.pixels.end());
    content.palette = png.palette;
    content.palette[5] = {255, 128, 8};
    writeFile(dir / "edited.png", writePngWithLibpng(content));

    const CommandRun run = runCommand(dir, "import --palette edited.png link.s2d --in-place");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "0 tiles changed, 0 pattern bytes written, 0 patterns allocated, 1 colour changed\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.s2d")) << "the link stays; the file it leads to is replaced";
    const std::string after = readFile(dir / "in.s2d");
    const std::size_t color5 = builder.colorOffset(5);
    // (255, 128, 8) >> 3 is red 31, green 16, blue 1: the word 0x861F with bit 15 kept.
    EXPECT_EQ(static_cast<unsigned char>(after[color5]), 0x86);
    EXPECT_EQ(static_cast<unsigned char>(after[color5 + 1]), 0x1F);
    std::string expected = builder.bytes();
    expected[color5] = after[color5];
    expected[color5 + 1] = after[color5 + 1];
    EXPECT_TRUE(after == expected) << "no other byte changed";
}

// One command that must fail. Exit code 2 goes with a wrong command line, whose message names the
// subcommand; 1 goes with a file that cannot be used or written, whose message names that file.
struct Refusal {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string errors;  // its start
};

TEST(ImportCommand, RefusalsLeaveEveryFileAsItWas) {
    TempDir dir;
    ScreenFileBuilder builder;
    builder.setColor(0, 0x1234);
    writeFile(dir / "in.s2d", builder.bytes());
    writeFile(dir / "out.s2d", "old");
    writeFile(dir / "not.s2d", "SEGA SATURN");
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
    PngContent foreign;
    foreign.colorType = PNG_COLOR_TYPE_RGB;
    foreign.samples.assign(512 * 512 * 3, 200);
    writeFile(dir / "foreign.png", writePngWithLibpng(foreign));
    PngContent small;
    small.colorType = PNG_COLOR_TYPE_GRAY;
    small.width = 320;
    small.height = 200;
    small.samples.assign(320 * 200, 0);
    writeFile(dir / "small.png", writePngWithLibpng(small));
    const std::vector<Refusal> cases = {
        {"no output named", "import --raw gray gray.raw in.s2d", 2, "s2draw import: give -o FILE or --in-place\n"},
        {"both outputs named", "import --raw gray gray.raw in.s2d -o x.s2d --in-place", 2, "s2draw import: "},
        {"no edit at all", "import in.s2d --in-place", 2,
         "s2draw import: give a PICTURE and a SCREENFILE, or --tiles, --map or --palette-file\n"},
        {"a picture and a sheet", "import --raw gray gray.raw --tiles gray.raw in.s2d --in-place", 2,
         "s2draw import: give a PICTURE or --tiles, not both\n"},
        {"no screen file", "import --in-place", 2, "s2draw import: give the SCREENFILE that the edit goes into\n"},
        {"an unknown RAW kind", "import --raw grey gray.raw in.s2d -o x.s2d", 2, "s2draw import: "},
        {"an existing output", "import --raw gray gray.raw in.s2d -o out.s2d", 1,
         "s2draw: out.s2d: already exists (use --force to replace it)\n"},
        {"a dry run of an output that exists", "import --dry-run --raw gray gray.raw in.s2d -o out.s2d", 1,
         "s2draw: out.s2d: already exists (use --force to replace it)\n"},
        {"the input as the output", "import --raw gray gray.raw in.s2d -o in.s2d --force", 1,
         "s2draw: in.s2d: is one of the inputs; it is left as it is\n"},
        {"not a screen file", "import --raw gray gray.raw not.s2d --in-place", 1,
         "s2draw: not.s2d: not a screen file (it does not start with \"SEGA SATURN SCR\")\n"},
        {"a missing picture", "import missing.png in.s2d --in-place", 1, "s2draw: missing.png: No such file or directory\n"},
        {"a picture of another size", "import small.png in.s2d --in-place", 1,
         "s2draw: small.png: the picture is 320 x 200 pixels; it must be 512 x 512\n"},
        {"a RAW of the other kind", "import --raw rgb gray.raw in.s2d --in-place", 1, "s2draw: gray.raw: the file is 262656 bytes"},
        {"a colour not in the table", "import foreign.png in.s2d --in-place", 1,
         "s2draw: foreign.png: pixel 0,0: colour #C8C8C8 is not in the colour table\n"},
        {"--palette of a picture without one", "import --palette --raw gray gray.raw in.s2d --in-place", 1,
         "s2draw: gray.raw: --palette takes an indexed picture's palette, and this picture has none\n"},
        {"make without -o", "make gray.raw --raw gray", 2, "s2draw make: "},
        {"make over an existing file", "make --raw gray gray.raw -o out.s2d", 1,
         "s2draw: out.s2d: already exists (use --force to replace it)\n"},
        {"make from a template that is no screen file", "make --raw gray gray.raw --template not.s2d -o new.s2d", 1,
         "s2draw: not.s2d: not a screen file"},
    };
    const auto files = snapshot(dir.path());
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun run = runCommand(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors) << run.errors;
        EXPECT_EQ(snapshot(dir.path()), files);
    }
}

TEST(ImportCommand, JsonGivesScriptsTheSummaryAndTheProblems) {
    TempDir dir;
    ScreenFileBuilder builder;  // every map word 0: every tile reads one pattern
    builder.setColor(1, 0x7FFF);
    writeFile(dir / "in.s2d", builder.bytes());
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw in.s2d").exitCode, 0);
    std::string edited = readFile(dir / "gray.raw");
    edited[512 + 512 * 8 + 16] = 1;  // pixel 16,8, of tile 2,1
    writeFile(dir / "edited.raw", edited);
    const auto files = snapshot(dir.path());

    const CommandRun refused = runCommand(dir, "import --json --raw gray edited.raw in.s2d -o out.s2d");
    EXPECT_EQ(refused.exitCode, 1);
    const auto problems = nlohmann::json::parse(refused.out);
    EXPECT_EQ(problems["refused"], true);
    ASSERT_FALSE(problems["problems"].empty());
    EXPECT_EQ(problems["problems"][0]["reason"], "tile 2,1 (pixels 16,8 to 23,15) shares pattern bytes with tile 0,0");
    EXPECT_EQ(snapshot(dir.path()), files);

    const CommandRun dry = runCommand(dir, "import --json --dry-run --allocate --raw gray edited.raw in.s2d");
    ASSERT_EQ(dry.exitCode, 0) << dry.errors;
    EXPECT_EQ(dry.errors, "");
    EXPECT_EQ(nlohmann::json::parse(dry.out),
              nlohmann::json::parse(R"({"tiles_changed":1,"pattern_bytes_written":64,"patterns_allocated":1,)"
                                    R"("colors_changed":0,"map_words_changed":0,"nearest_pixels":0,)"
                                    R"("largest_distance":0,"written":false})"));
    EXPECT_EQ(snapshot(dir.path()), files) << "a dry run writes nothing";

    const CommandRun done = runCommand(dir, "import --json --allocate --raw gray edited.raw in.s2d -o out.s2d");
    ASSERT_EQ(done.exitCode, 0) << done.errors;
    EXPECT_EQ(nlohmann::json::parse(done.out)["written"], true);
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o back.raw out.s2d").exitCode, 0);
    EXPECT_TRUE(readFile(dir / "back.raw") == edited);
}

TEST(ImportCommand, AFullDiskLeavesTheScreenFileAsItWas) {
    TempDir dir;
    // Declared after dir and so destroyed before it, while the folder that holds the mount point
    // still exists.
    TinyMount disk(dir / "disk", "size=96k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tiny tmpfs needs root here; the full disk is not tried";
    ScreenFileBuilder builder;  // words two apart: no tile shares
    for (int tile = 0; tile < 4096; ++tile) builder.setMapEntry(tile % 64, tile / 64, static_cast<MapEntry>(2 * tile));
    // The file is 60007 bytes long. Two copies would take 120014, more than the 98304 of the
    // mount, so writing the new file beside the old one must run out of space.
    builder.place(60000, ByteView("the end"));  // about 60 KB: a second copy does not fit
    writeFile(dir / "disk/in.s2d", builder.bytes());
    // The RAW files stay outside the small mount: at 262656 bytes one of them would not fit there.
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw disk/in.s2d").exitCode, 0);
    std::string edited = readFile(dir / "gray.raw");
    // Byte 512 is pixel 0,0. A real change is needed, because an import that changes nothing does
    // not replace the file and would never meet the full disk.
    edited[512] = 9;
    writeFile(dir / "edited.raw", edited);
    const CommandRun run = runCommand(dir, "import --raw gray edited.raw disk/in.s2d --in-place");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "s2draw: disk/in.s2d: No space left on device\n");
    EXPECT_TRUE(readFile(dir / "disk/in.s2d") == builder.bytes());
    EXPECT_EQ(snapshot(dir / "disk").size(), 1u) << "no temporary file left";
}

TEST(MakeCommand, AMadeFileConvertsToThePicture) {
    for (const GeneratedInput& input : generatedInputs()) {
        SCOPED_TRACE(input.name);
        TempDir dir;
        writeFile(dir / "in.s2d", input.bytes);
        ASSERT_EQ(runCommand(dir, "convert -q in.s2d").exitCode, 0);
        writeFile(dir / "rgb.png", asRgbPng(readFile(dir / "in.png"), false));
        for (const std::string picture : {"in.png", "rgb.png"}) {
            SCOPED_TRACE(picture);
            const CommandRun made = runCommand(dir, "make " + picture + " -o made.s2d --force");
            ASSERT_EQ(made.exitCode, 0) << made.errors;
            ASSERT_EQ(runCommand(dir, "convert -q --force -o made.png made.s2d").exitCode, 0);
            const PngImage original = readPngWithLibpng(readFile(dir / "in.png"));
            const PngImage back = readPngWithLibpng(readFile(dir / "made.png"));
            ASSERT_EQ(back.pixels.size(), original.pixels.size());
            for (std::size_t pixel = 0; pixel < back.pixels.size(); ++pixel) {
                // Colours are compared through each picture's own palette, because an RGB picture
                // gives make no indices and the made file may number its colours differently.
                ASSERT_EQ(back.palette[back.pixels[pixel]], original.palette[original.pixels[pixel]]) << "pixel " << pixel;
                // An indexed picture does bring its indices, and those must come through as they
                // were.
                if (picture == "in.png") {
                    ASSERT_EQ(back.pixels[pixel], original.pixels[pixel]) << "pixel " << pixel;
                }
            }
        }
    }
}

TEST(MakeCommand, HeaderBytesComeFromTheTemplateAndColoursPastTheTableAreRefused) {
    TempDir dir;
    std::string header = randomScreenFile(3, 20000).bytes();
    // The signature fills bytes 0 to 14. From there on each byte holds its own offset, so a byte
    // copied to the wrong place or not at all shows up in the checks below.
    for (std::size_t at = 15; at < 68; ++at) header[at] = static_cast<char>(at);
    writeFile(dir / "template.s2d", header);
    ASSERT_EQ(runCommand(dir, "convert -q -f gray -o gray.raw template.s2d").exitCode, 0);
    // Made without a template, this file shows what make writes by itself and serves as the
    // reference for the field bytes.
    ASSERT_EQ(runCommand(dir, "make -q --raw gray gray.raw -o plain.s2d").exitCode, 0);
    const CommandRun made = runCommand(dir, "make --raw gray gray.raw --template template.s2d -o kept.s2d");
    ASSERT_EQ(made.exitCode, 0);
    EXPECT_NE(made.errors.find(" pattern bytes ("), std::string::npos) << made.errors;
    const std::string plain = readFile(dir / "plain.s2d"), kept = readFile(dir / "kept.s2d");
    for (std::size_t at = 15; at < 68; ++at) {
        // These offsets are the ones make fills in itself: there both files must agree, whatever
        // the template held. Elsewhere the template's byte is kept, and without a template it is
        // zero.
        const bool field = at == 33 || at == 34 || at == 49 || at == 50 || (at >= 65 && at <= 67);
        if (field) {
            EXPECT_EQ(kept[at], plain[at]) << "offset " << at << ": the fields are make's own";
        } else {
            EXPECT_EQ(kept[at], static_cast<char>(at)) << "offset " << at;
            EXPECT_EQ(plain[at], 0) << "offset " << at;
        }
    }
    ASSERT_EQ(runCommand(dir, "convert -q -o template.png template.s2d").exitCode, 0);
    ASSERT_EQ(runCommand(dir, "convert -q -o kept.png kept.s2d").exitCode, 0);
    EXPECT_EQ(readPngWithLibpng(readFile(dir / "kept.png")).palette, readPngWithLibpng(readFile(dir / "template.png")).palette)
        << "a gray picture takes the template's colours";

    PngContent many;
    many.colorType = PNG_COLOR_TYPE_RGB;
    for (std::size_t pixel = 0; pixel < 512 * 512; ++pixel) {
        const auto x = static_cast<std::uint16_t>(pixel % 512), y = static_cast<std::uint16_t>(pixel / 512);
        // Halving brings 0..511 down to 0..255 and the mask clears the low three bits, so x = 100
        // gives 48. That leaves 32 levels each of red and green, and 32 x 32 makes the 1024
        // colours in the message.
        for (const std::uint16_t c : {x, y, std::uint16_t(0)}) many.samples.push_back(static_cast<std::uint16_t>(c / 2 & 0xF8));
    }
    writeFile(dir / "many.png", writePngWithLibpng(many));
    const CommandRun refused = runCommand(dir, "make many.png -o many.s2d");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, "s2draw: many.png: the picture has 1024 distinct colours (5 bits a component); a colour table holds 256\n");
    EXPECT_FALSE(fs::exists(dir / "many.s2d"));
}

}  // namespace
}  // namespace s2draw::test
