// The commands' reading of a screen file: every generated file, and files whose colour table lies
// before, among or far after the patterns, give the picture read from the whole file, whether they
// are read from a file or in order from a named pipe.
#include "commands/ScreenFileRead.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include "commands/ScreenFileLoading.h"
#include "generator/ScreenFileBuilder.h"
#include "support/GeneratedInputs.h"
#include "support/PictureOfBytes.h"
#include "support/PipeWriter.h"
#include "support/TempDir.h"

namespace s2draw::test {
namespace {

std::unique_ptr<ScreenPicture> wholeFilePicture(const std::string& bytes) {
    return pictureOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(ScreenFileRead, AFileAndAPipeGiveTheWholeFilesPicture) {
    std::vector<GeneratedInput> inputs = generatedInputs();
    ScreenFileBuilder among(ScreenLayout{64, 8768, 9000});  // the colour table among the patterns
    ScreenFileBuilder before(ScreenLayout{9000, 9500, 100});  // the colours before the map
    ScreenFileBuilder far(ScreenLayout{64, 8768, ScreenFileBuilder::ColorFieldLimit - 1});
    for (ScreenFileBuilder* screen : {&among, &before, &far}) {
        for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
            screen->setMapEntry(tile % MapTiles, tile / MapTiles, static_cast<MapEntry>((tile * 37) % 9000));
        }
        for (int index = 0; index < 256; ++index) screen->setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 129));
    }
    std::string amongBytes = among.bytes();
    amongBytes.resize(8768 + 52 + 32 * 9000 + 64, '\x33');
    for (std::size_t at = 8768 + 52; at < amongBytes.size(); at += 7) amongBytes[at] = static_cast<char>(at);
    amongBytes.replace(among.colorOffset(0), 512, among.bytes().substr(among.colorOffset(0), 512));
    inputs.push_back({"colours among the patterns", amongBytes});
    inputs.push_back({"colours before the map", before.bytes()});
    inputs.push_back({"colours near 16 MB", far.bytes()});

    TempDir dir;
    ScreenAreas areas;
    auto picture = std::make_unique<ScreenPicture>();
    for (const GeneratedInput& input : inputs) {
        SCOPED_TRACE(input.name);
        const auto whole = wholeFilePicture(input.bytes);
        writeFile(dir / "file", input.bytes);
        ASSERT_EQ(loadScreenPicture((dir / "file").string(), areas, *picture), "");
        EXPECT_TRUE(picture->indices == whole->indices && picture->colors == whole->colors) << "from the file";

        std::filesystem::remove(dir / "pipe");
        ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        *picture = ScreenPicture{};
        {
            const PipeWriter writer(dir / "pipe", {{input.bytes}}, false);
            ASSERT_EQ(loadScreenPicture((dir / "pipe").string(), areas, *picture), "");
        }
        EXPECT_TRUE(picture->indices == whole->indices && picture->colors == whole->colors) << "from the pipe";
    }
}

}  // namespace
}  // namespace s2draw::test
