// Which names and numbers open refuses, and with which error, in the order of its checks.
#include <gtest/gtest.h>

#include "files/FileName.h"
#include "support/FaultyFileSystem.h"
#include "support/TempDir.h"

#include "FilesHarness.h"

namespace s2draw::test {
namespace {

// Checks which names and numbers open refuses, and how an accepted name becomes a path. The big
// table opens each name over a FaultyFileSystem with nothing planted, used only to count calls, so
// a refusal shows both its error and that no file was opened. Other tests call checkName and
// completePath directly or open real files in a temporary directory. The first check that fails
// decides the error, so a name with two faults also pins down the order of the checks.
struct NameCase {
    std::string name;
    int number;
    int error;
};

// Names refused before anything is opened; none of them may reach the file system.
TEST(OpenNames, RefusedNamesGiveTheirErrorInOrderOfTheChecks) {
    // Forty steps up lead above the root from any current directory less than forty folders deep.
    const std::string climb = [] {
        std::string up;
        for (int i = 0; i < 40; ++i) up += "../";
        return up + "x";
    }();
    // The row with the embedded zero passes its length, as the literal alone would end after "a".
    // The literal with \x1f is split because the b would otherwise be read as another hex digit.
    // "a*b" as number 300 gives 64 and not 52: the characters are judged before the number.
    const NameCase cases[] = {
        {"", 1, 52},
        {"", 0, 52},
        {"scrn:", 1, 54},
        {"SCRN:", 1, 54},
        {"kYbD:anything", 1, 54},
        {"cons:", 1, 54},
        {"LPT1:", 1, 54},
        {"lpt3:x", 1, 54},
        {"pipe:", 1, 68},
        {"PIPE:some text", 1, 68},
        {"scrn:", 0, 54},      // the name is judged before the number
        {"a*b", 1, 64},
        {"a?b", 1, 64},
        {"A.B.C", 1, 64},
        {".X", 1, 64},
        {"...", 1, 64},
        {"dir/.x/f", 1, 64},
        {"dir\\a.b.c\\f", 1, 64},
        {"a+b", 1, 64},
        {"a,b", 1, 64},
        {"a;b", 1, 64},
        {"a<b", 1, 64},
        {"a=b", 1, 64},
        {"a>b", 1, 64},
        {"a[b", 1, 64},
        {"a]b", 1, 64},
        {"a|b", 1, 64},
        {"a\"b", 1, 64},
        {std::string("a\x1f" "b"), 1, 64},
        {std::string("a\0b", 3), 1, 64},
        {"ab:c", 1, 64},       // a colon only after a drive letter
        {"1:x", 1, 64},
        {"/..", 1, 64},        // above the root
        {"/a/../..", 1, 64},
        {climb, 1, 64},
        {"a*b", 300, 64},
        {"C:x", 1, 68},        // no drives exist, so no drive has a current directory
        {"c:x", 0, 68},
        {"C:\\x", 1, 68},      // an absolute name on a missing drive: after the number checks
        {"C:/x", 0, 52},
        {"x", 0, 52},
        {"x", 256, 52},
        {"x", -1, 52},
    };
    for (const auto& [name, number, error] : cases) {
        FaultyFileSystem fileSystem;
        FilesHarness run(fileSystem);
        EXPECT_EQ(run.errorOf([&] { run.files.open(name, number); }), error) << '"' << name << "\" as " << number;
        EXPECT_EQ(fileSystem.calls(FileCall::Open), 0u) << name;
    }
}

TEST(OpenNames, PartsThatAreAllowed) {
    // Single and double dots, an empty ending after the dot, mixed separators and bytes above 127
    // all pass, unlike the double dots in names such as "A.B.C" above.
    for (const char* name : {"a", "a.b", "a.", ".", "..", "./a.b", "../x", "d1\\d2/f.s2d", "C:", "\xe9t\xe9"}) {
        EXPECT_EQ(checkName(name).error, 0) << name;
    }
    EXPECT_EQ(checkName("dir\\sub\\f.raw").path, "dir/sub/f.raw");
    // Joined to the folder this is /work/here/a/./b/../c; the single dot drops out and the double
    // dot removes b.
    EXPECT_EQ(completePath(checkName("a/./b/../c"), "/work/here"), "/work/here/a/c");
    // A leading backslash makes the name absolute, so the current directory plays no part.
    EXPECT_EQ(completePath(checkName("\\x\\..\\y"), "/ignored"), "/y");
    EXPECT_EQ(completePath(checkName(".."), "/"), "");
}

TEST(OpenNames, CompletedPathOfAtMost129Characters) {
    TempDir dir;
    const std::string folder = nameOf(dir.path()) + "/";
    // Keeps the subtraction below from wrapping round and leaves room for at least 30 letters.
    ASSERT_LT(folder.size(), 100u);
    const std::string longest = folder + std::string(MaxCompletedPath - folder.size(), 'a');
    const std::string tooLong = longest + "a";
    FilesHarness run;
    EXPECT_EQ(run.errorOf([&] { run.files.open(tooLong, 1); }), 64);
    EXPECT_EQ(run.errorOf([&] { run.files.open(longest, 1); }), 0);
    EXPECT_TRUE(std::filesystem::exists(longest));

    // A relative name counts the current directory too.
    std::string cwd = std::filesystem::current_path().string();
    // The 1 is the slash between folder and name. With a current directory of 20 characters, room
    // is 108, and the 109 letters tried below complete to 130.
    const std::size_t room = MaxCompletedPath - cwd.size() - 1;
    EXPECT_EQ(run.errorOf([&] { run.files.open(std::string(room + 1, 'b'), 2); }), 64);
}

TEST(OpenNames, NumberAlreadyOpenAndTheSameNameTwice) {
    TempDir dir;
    const std::string name = nameOf(dir / "f.bin");
    FilesHarness run;
    run.files.open(name, 1);
    // The number is taken, so another file cannot have it; the same file under further numbers is
    // allowed.
    EXPECT_EQ(run.errorOf([&] { run.files.open(nameOf(dir / "other"), 1); }), 55);
    EXPECT_EQ(run.errorOf([&] { run.files.open(name, 2); }), 0);
    // 255 is the highest number accepted; the table above has 256 refused with 52.
    EXPECT_EQ(run.errorOf([&] { run.files.open(name, 255); }), 0);
    run.files.close(1);
    EXPECT_EQ(run.errorOf([&] { run.files.open(name, 1); }), 0) << "a closed number is free again";
}

TEST(OpenNames, SerialPortsAnswerAsTheMachineHasThem) {
    {
        FaultyFileSystem absent;
        // A fault planted without an errno makes the port query answer that there is no such port.
        absent.plant({.nth = 1, .only = FileCall::SerialPort});
        FilesHarness run(absent);
        EXPECT_EQ(run.errorOf([&] { run.files.open("com2:", 1); }), 68);
    }
    FilesHarness run;
    // The real machine decides here: a port that is present is refused with 54, an absent one with
    // 68.
    const int expected = FileSystem::real().serialPortPresent(1) ? 54 : 68;
    EXPECT_EQ(run.errorOf([&] { run.files.open("COM1:9600", 1); }), expected);
}

TEST(OpenNames, BackslashSeparatesFolders) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::string name = nameOf(dir.path());
    // Turns the whole absolute path over to backslashes, so even the leading separator must be
    // understood.
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    FilesHarness run;
    run.files.open(name + "\\sub\\out.raw", 1);
    run.files.close(1);
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "out.raw"));
}

TEST(OpenNames, AMissingCurrentDirectoryIsAnUnavailableDevice) {
    FaultyFileSystem fileSystem;
    // A relative name needs the current directory to be completed, so its loss stops the open.
    fileSystem.plant({.nth = 1, .only = FileCall::CurrentDirectory, .error = ENOENT});
    FilesHarness run(fileSystem);
    EXPECT_EQ(run.errorOf([&] { run.files.open("relative.raw", 1); }), 68);
}

}  // namespace
}  // namespace s2draw::test
