// A file as some writes would leave it, read without writing it: the writes over what its source
// knows (bytes in memory, a reading's areas, a stretch held over them), later writes over earlier
// ones, and a byte that nothing knows told apart.
#include "format/WrittenScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "format/HeldBytes.h"
#include "format/MemorySource.h"
#include "format/ScreenAreas.h"
#include "generator/ScreenFileBuilder.h"

namespace s2draw::test {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(WrittenScreen, WritesLieOverTheFileAndLaterOnesWin) {
    std::vector<std::uint8_t> file(100);
    std::iota(file.begin(), file.end(), std::uint8_t{0});
    const MemorySource source(file);
    WrittenScreen written(source, file.size());
    written.write({30, {200, 201, 202, 203}});
    written.write({32, {250}});
    written.write({98, {240, 241, 242, 243}});  // past the end: the file grows
    EXPECT_EQ(written.size(), 102u);

    std::vector<std::uint8_t> into(8);
    ASSERT_TRUE(written.knownAt(28, into));
    EXPECT_EQ(into, (std::vector<std::uint8_t>{28, 29, 200, 201, 250, 203, 34, 35}));
    ASSERT_TRUE(written.knownAt(96, into));
    EXPECT_EQ(into, (std::vector<std::uint8_t>{96, 97, 240, 241, 242, 243, 0, 0}));
    into.resize(64);
    ASSERT_TRUE(written.knownAt(0, into)) << "a read across two chunks";
    EXPECT_EQ(into[32], 250);
    EXPECT_EQ(into[63], 63);
}

TEST(WrittenScreen, AByteThatNothingKnowsIsToldAndReadsAsZero) {
    // The areas of a file whose map words are all 0: patterns 0 and its neighbour's half held, the
    // bytes beyond them not.
    ScreenFileBuilder builder;
    builder.place(builder.patternOffset(0) + 200, std::string(100, '\x07'));
    const std::vector<std::uint8_t> file = bytesOf(builder.bytes());
    ScreenAreas areas;
    MemorySource whole(file);
    ASSERT_TRUE(holdScreenAreas(whole, areas));
    WrittenScreen written(areas, file.size());
    const auto far = static_cast<std::int64_t>(builder.patternOffset(0)) + 200;
    std::vector<std::uint8_t> into(4);
    EXPECT_FALSE(written.knownAt(far, into)) << "no map word reaches there";
    written.write({far, {1, 2}});
    EXPECT_FALSE(written.knownAt(far, into)) << "two of the four bytes are still unknown";
    written.read(static_cast<std::int32_t>(far + 1), into, std::source_location::current());
    EXPECT_EQ(into, (std::vector<std::uint8_t>{1, 2, 0, 0}));

    // Held over the areas, the stretch that words reach is known, and 0 past the file's end.
    const auto first = static_cast<std::int64_t>(builder.patternOffset(0));
    const HeldBytes reach(areas, first, std::span(file).subspan(static_cast<std::size_t>(first)), file.size());
    ASSERT_TRUE(reach.readKnown(static_cast<std::int32_t>(far + 1), into));
    EXPECT_EQ(into, (std::vector<std::uint8_t>{7, 7, 7, 7}));
    ASSERT_TRUE(reach.readKnown(static_cast<std::int32_t>(file.size()), into)) << "the last byte, then past the end";
    EXPECT_EQ(into, (std::vector<std::uint8_t>{7, 0, 0, 0}));
    EXPECT_TRUE(reach.readKnown(1, std::span(into).first(2))) << "the header, from the areas";
}

}  // namespace
}  // namespace s2draw::test
