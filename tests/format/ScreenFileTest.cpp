// The screen file reader: the signature, the places derived from the header, map words, patterns
// and colours, all read from the file as it stands at the moment of each read.
#include "converter/InputScreenFile.h"
#include "format/ScreenFile.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <source_location>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/FedDevice.h"
#include "support/ImageFixture.h"
#include "generator/ScreenFileBuilder.h"

namespace s2draw::test {
namespace {

using Place = ScreenFile::Place;
using Places = ScreenFile::Places;

// A header with the given bytes at the given 0-based offsets and nothing else but the signature.
Bytes headerWith(std::initializer_list<std::pair<std::size_t, unsigned char>> bytes) {
    // The string starts as the 15 signature bytes and is then padded with zeros to the header's
    // size, so a field that no pair names reads as 0. Each offset must lie below HeaderSize,
    // because indexing does not grow the string.
    Bytes file(ScreenFile::Signature);
    file.resize(ScreenFileBuilder::HeaderSize, '\0');
    for (const auto& [offset, value] : bytes) file[offset] = static_cast<char>(value);
    return file;
}

// Each case opens its bytes as a file of its own, so the position that one check leaves behind
// cannot affect the next.
TEST(ScreenFileSignature, OnlyTheExactFifteenBytesAtTheStartPass) {
    struct Case {
        const char* what;
        Bytes file;
        bool passes;
    };
    // The case that ends in a zero passes its length, 15, because a string built from the literal
    // alone would stop at that zero and merely repeat the case before it.
    const Case cases[] = {
        {"the signature alone", Bytes("SEGA SATURN SCR"), true},
        {"text right after the signature", Bytes("SEGA SATURN SCREEN 2"), true},
        {"lower case", Bytes("sega saturn scr"), false},
        {"one inner blank", Bytes("SEGA SATURNSCR  "), false},
        {"last byte missing (reads as 0)", Bytes("SEGA SATURN SC"), false},
        {"last byte a zero", Bytes("SEGA SATURN SC\0", 15), false},
        {"an empty file", Bytes(), false},
        {"shifted by one byte", Bytes(" SEGA SATURN SCR"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun run;
        run.openInput(c.file);
        InputScreenFile screen(run.files());
        EXPECT_EQ(screen.checkSignature(), c.passes);
    }
}

TEST(ScreenFilePlaces, HeaderFieldsGiveThePlacesInTheirOrder) {
    struct Case {
        const char* what;
        Bytes file;
        Places places;
    };
    // Places are listed as pattern, map, colour. In the worked example bytes 49 and 50 give 0x0100
    // = 256, and 256 + 52 = 308; bytes 33 and 34 give 16, and 16 + 37 = 53; bytes 65 to 67 give
    // 0x000100 = 256, and 256 + 17 = 273.
    const Case cases[] = {
        {"all fields 0", headerWith({}), {52, 37, 17}},
        {"the worked example",
         headerWith({{49, 0x00}, {50, 0x01}, {33, 0x10}, {34, 0x00}, {65, 0x00}, {66, 0x01}, {67, 0x00}}),
         {308, 53, 273}},
        {"every field at its largest",
         headerWith({{49, 0xFF}, {50, 0xFF}, {33, 0xFF}, {34, 0xFF}, {65, 0xFF}, {66, 0xFF}, {67, 0xFF}}),
         {65587, 65572, 16777232}},
        {"byte order: little-endian map and pattern, big-endian colour",
         headerWith({{49, 0x34}, {50, 0x12}, {33, 0x78}, {34, 0x56}, {65, 0x01}, {66, 0x23}, {67, 0x45}}),
         {0x1234 + 52, 0x5678 + 37, 0x012345 + 17}},
        {"neighbouring bytes ignored",
         headerWith({{32, 0xFF}, {35, 0xFF}, {48, 0xFF}, {51, 0xFF}, {64, 0xFF}}), {52, 37, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun run;
        run.openInput(c.file);
        InputScreenFile screen(run.files());
        // The callback's calls are collected in order, so a place told twice, left out or told out
        // of turn fails the comparison below.
        std::vector<std::pair<Place, std::int32_t>> told;
        const Places places = screen.readPlaces([&told](Place place, std::int32_t value) {
            told.emplace_back(place, value);
        });
        EXPECT_EQ(places, c.places);
        // The reader must also keep what it returned, since the later reads of map words, patterns
        // and colours start from these places.
        EXPECT_EQ(screen.places(), c.places);
        const std::vector<std::pair<Place, std::int32_t>> expected = {
            {Place::PatternBase, c.places.patternBase},
            {Place::MapStart, c.places.mapStart},
            {Place::ColorBase, c.places.colorBase}};
        EXPECT_EQ(told, expected);
    }
}

TEST(ScreenFilePlaces, ColorBaseKeepsTwentyFourSignificantBits) {
    struct Case {
        std::uint32_t colorField;
        std::int32_t colorBase;
    };
    // Each sum is the field plus 17. Above 2^24 a 24-bit mantissa holds only even numbers:
    // 16777202 + 17 = 16777219 lies midway between 16777218 and 16777220, and goes to 16777220,
    // whose mantissa 8388610 is even.
    const Case cases[] = {
        {16777198, 16777215}, {16777199, 16777216},  // exact up to 2^24
        {16777200, 16777216}, {16777201, 16777218},  // an odd sum goes to the even mantissa
        {16777202, 16777220}, {16777203, 16777220},
        {16777204, 16777220}, {16777206, 16777224},
        {16777215, 16777232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorField);
        ImageRun run;
        // The casts keep the low eight bits of each shifted value, so 16777200 (0xFFFFF0) is
        // written as FF, FF, F0, high byte first.
        run.openInput(headerWith({{65, static_cast<unsigned char>(c.colorField >> 16)},
                                  {66, static_cast<unsigned char>(c.colorField >> 8)},
                                  {67, static_cast<unsigned char>(c.colorField)}}));
        InputScreenFile screen(run.files());
        EXPECT_EQ(screen.readPlaces().colorBase, c.colorBase);
    }
}

// A character device has no positions: it hands out its bytes in the order of the reads, which
// shows that order.
TEST(ScreenFilePlaces, HeaderBytesAreReadPatternFieldFirstThenMapThenColour) {
    ImageRun run;
    FedDevice device;
    // Read order: pattern low, high; map low, high; colour high, middle, low.
    device.feed(Bytes(ScreenFile::Signature) + "\x01\x02\x03\x04\x05\x06\x07");

    run.files().open(device.name(), 1);
    InputScreenFile screen(run.files());
    // The check has to come first here: it uses up the 15 signature bytes, so that the seven
    // numbered bytes are next in line for readPlaces.
    ASSERT_TRUE(screen.checkSignature());
    // The first two bytes, 01 and 02, become 0x0201 because the low byte is read first; the last
    // three, 05 06 07, become 0x050607 because the colour field is read from its high byte down.
    EXPECT_EQ(screen.readPlaces(), (Places{0x0201 + 52, 0x0403 + 37, 0x050607 + 17}));
    // The device is declared after the run and so is destroyed before it; the files are closed
    // while the device still exists.
    run.closeFiles();
}

TEST(ScreenFileReads, TheSignatureAloneReadsZeroEverywhere) {
    ImageRun run;
    // The file ends after byte 15, so the header fields, map words, patterns and colours all lie
    // past its end.
    run.openInput(ScreenFile::Signature);
    InputScreenFile screen(run.files());
    ASSERT_TRUE(screen.checkSignature());
    EXPECT_EQ(screen.readPlaces(), (Places{52, 37, 17}));
    for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
        const MapEntry word = screen.nextMapEntry();
        ASSERT_EQ(word, 0) << "tile " << tile;
        ASSERT_EQ(screen.readPattern(word), TilePattern{}) << "tile " << tile;
    }
    // Reading past the end still moves the cursor by two for each word.
    EXPECT_EQ(screen.mapCursor(), 37 + 2 * MapTiles * MapTiles);
    EXPECT_EQ(screen.places().mapStart, 37) << "the places keep where the map starts";
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    for (int index = 0; index < 256; ++index) {
        ASSERT_EQ(screen.readColor(static_cast<std::uint8_t>(index)), 0) << "colour " << index;
    }
}

TEST(ScreenFileReads, MapWordsAreBigEndianAndTheCursorMovesByTwo) {
    // Field value 0x40 is 64, and 64 + 37 = 101 is the 1-based map start, which is offset 100.
    Bytes file = headerWith({{33, 0x40}});  // map words from offset 100
    file.resize(100);
    // The length is given because the bytes contain a zero, at which the literal would otherwise
    // be cut.
    file += Bytes("\x12\x34\xAB\xCD\xFF\xFF\x00\x01\x80", 9);  // the last word is cut off by the end
    ImageRun run;
    run.openInput(file);
    InputScreenFile screen(run.files());
    // This sets the cursor to the map's start, so it must come before the first nextMapEntry.
    screen.readPlaces();
    // The fifth word has only its high byte 0x80 in the file and a low byte of 0, giving 0x8000;
    // the sixth lies wholly past the end and is 0.
    for (const unsigned expected : {0x1234u, 0xABCDu, 0xFFFFu, 0x0001u, 0x8000u, 0x0000u}) {
        EXPECT_EQ(screen.nextMapEntry(), expected);
    }
    EXPECT_EQ(screen.mapCursor(), 101 + 12);
}

// A byte that follows no short period, so that a pattern read from a wrong place shows.
char patternByteAt(std::size_t offset) {
    // The unsigned product wraps modulo 2^32 and its top eight bits are kept, so the same offset
    // gives the same byte each time.
    return static_cast<char>((static_cast<std::uint32_t>(offset) * 2654435761u) >> 24);
}

TEST(ScreenFileReads, PatternsCountInThirtyTwoByteUnitsOverAllSixteenBits) {
    constexpr std::size_t PatternBase = 52;  // pattern field 0
    // This is the end of the last pattern, 52 + 2097120 + 64 = 2097236, so even word 0xFFFF reads
    // whole from the file.
    constexpr std::size_t End = PatternBase + 0xFFFFu * 32u + 64u;
    Bytes file = headerWith({});
    file.resize(End);
    // Filling starts after the map and pattern fields' bytes, and the loop must leave those at 0
    // for the pattern base to stay 52.
    for (std::size_t offset = PatternBase; offset < End; ++offset) file[offset] = patternByteAt(offset);

    struct Case {
        MapEntry word;
        std::size_t offset;  // of the pattern's first byte
    };
    // Word 3 starts at 52 + 3 * 32 = 148. Words 0x8000 and 0xFFFF would give negative offsets if
    // they were taken as signed 16-bit numbers.
    const Case cases[] = {
        {0, 52}, {1, 84}, {2, 116}, {3, 148}, {0x8000, 52 + 1048576}, {0xFFFF, 52 + 2097120},
    };
    ImageRun run;
    run.openInput(file);
    InputScreenFile screen(run.files());
    screen.readPlaces();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const TilePattern pattern = screen.readPattern(c.word);
        EXPECT_EQ(ByteView(reinterpret_cast<const char*>(pattern.data()), pattern.size()),
                  ByteView(file).substr(c.offset, PatternBytes));
    }
    // An odd word starts half-way into the even one before it.
    const TilePattern even = screen.readPattern(2);
    const TilePattern odd = screen.readPattern(3);
    EXPECT_TRUE(std::equal(even.begin() + 32, even.end(), odd.begin()));
}

TEST(ScreenFileReads, APatternCutOffByTheEndEndsInZeros) {
    Bytes file = headerWith({});
    // The file is cut at 52 + 160 = 212, exactly where the pattern of word 5 begins, so the 20
    // bytes added next are all it has of its 64.
    file.resize(52 + 32 * 5);
    file += Bytes(20, '\x7F');
    ImageRun run;
    run.openInput(file);
    InputScreenFile screen(run.files());
    screen.readPlaces();
    TilePattern expected{};
    std::fill_n(expected.begin(), 20, std::uint8_t{0x7F});
    EXPECT_EQ(screen.readPattern(5), expected);
}

TEST(ScreenFileReads, ColoursAreBigEndianAndReadAfreshFromTheFile) {
    ScreenFileBuilder builder(ScreenLayout{0, 0, 0x100});
    builder.place(builder.colorOffset(0), Bytes("\x12\x34", 2));
    builder.place(builder.colorOffset(7), Bytes("\x80\x01", 2));
    builder.place(builder.colorOffset(255), Bytes("\xFE\xDC", 2));
    ImageRun run;
    run.openInput(builder.bytes());
    // A second number on the same file lets the test change a byte while the reader still has it
    // open as number 1.
    run.openOutputAs(run.inputPath());  // the same file under number 2
    InputScreenFile screen(run.files());
    screen.readPlaces();
    EXPECT_EQ(screen.readColor(0), 0x1234);
    EXPECT_EQ(screen.readColor(7), 0x8001);
    EXPECT_EQ(screen.readColor(255), 0xFEDC);
    EXPECT_EQ(screen.readColor(1), 0);

    // 1-based position of colour 7's low byte: colorBase (0x100 + 17) + 14 + 1.
    run.files().put(2, 0x100 + 17 + 15, Bytes("\x55", 1));
    // Only the low byte was replaced, so 0x8001 becomes 0x8055. A reader that kept colours from
    // its earlier reads would still answer 0x8001.
    EXPECT_EQ(screen.readColor(7), 0x8055);
}

TEST(ScreenFileFailures, AFailingReadIsReportedAtTheCallersSite) {
    using Read = std::function<void(ScreenFile&, std::source_location)>;
    struct Case {
        const char* what;
        Read read;
    };
    // Each call passes the location on explicitly; left to a default argument, it would name the
    // line in this table instead of the caller's.
    const Case cases[] = {
        {"checkSignature", [](ScreenFile& s, std::source_location w) { s.checkSignature(w); }},
        {"readPlaces", [](ScreenFile& s, std::source_location w) { s.readPlaces({}, w); }},
        {"nextMapEntry", [](ScreenFile& s, std::source_location w) { s.nextMapEntry(w); }},
        {"readPattern", [](ScreenFile& s, std::source_location w) { s.readPattern(0xFFFF, w); }},
        {"readColor", [](ScreenFile& s, std::source_location w) { s.readColor(255, w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageRun run;
        run.openInput(headerWith({}));
        InputScreenFile screen(run.files());
        // The places are read while the file is open, so that the failure comes from the call
        // under test and not from this preparation.
        screen.readPlaces();
        run.files().close(1);
        // The location is taken once and used both for the call and for the expected message, so
        // the two must agree on the address.
        const std::source_location here = std::source_location::current();
        const RunEnd end = run.endOf([&] { c.read(screen, here); });
        EXPECT_EQ(end.kind, EndKind::Error);
        EXPECT_EQ(end.errorNumber, 52);
        EXPECT_NE(run.consoleText().find("Bad file name or number in module KALMO    at address " +
                                         FatalError::location(here)),
                  std::string::npos)
            << run.consoleText();
    }
}

}  // namespace
}  // namespace s2draw::test
