#include "support/GeneratedInputs.h"

#include "generator/ScreenFileBuilder.h"

namespace s2draw::test {

std::vector<GeneratedInput> generatedInputs() {
    std::vector<GeneratedInput> inputs;
    inputs.push_back({"normal", randomScreenFile(12, 65536).bytes()});
    const std::string whole = randomScreenFile(13, 1 << 20).bytes();
    inputs.push_back({"cut-short", whole.substr(0, whole.size() / 3)});

    // The colour table starts 100 bytes before the end of the patterns, which end the file at
    // 8768 + 52 + 32 * 510 + 64 = 25,204: 50 colours inside, the rest read as 0.
    const std::uint32_t fileEnd = 25204;
    ScreenFileBuilder colors(ScreenLayout{64, 8768, fileEnd - 100 - 16});
    for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
        colors.setMapEntry(tile % MapTiles, tile / MapTiles, static_cast<MapEntry>(2 * (tile % 256)));
    }
    for (int index = 0; index < 256; ++index) {
        TilePattern pattern;
        pattern.fill(static_cast<std::uint8_t>(index));
        colors.setPattern(static_cast<MapEntry>(2 * index), pattern);
    }
    for (int index = 0; index < 50; ++index) {
        colors.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(0x8000 | (index * 653)));
    }
    inputs.push_back({"colours-past-end", colors.bytes()});

    // Odd words show the lower half of one pattern over the upper half of the next.
    ScreenFileBuilder odd;
    for (int tile = 0; tile < MapTiles * MapTiles; ++tile) {
        odd.setMapEntry(tile % MapTiles, tile / MapTiles, static_cast<MapEntry>(1 + 2 * (tile % 7)));
    }
    for (int k = 0; k < 16; ++k) {
        TilePattern pattern;
        for (int i = 0; i < PatternBytes; ++i) pattern[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k * 16 + i);
        odd.setPattern(static_cast<MapEntry>(2 * k), pattern);
    }
    for (int index = 0; index < 256; ++index) odd.setColor(static_cast<std::uint8_t>(index), static_cast<ColorWord>(index * 257));
    inputs.push_back({"odd-words", odd.bytes()});

    // A colour field past 2^24 - 17: the place is rounded as a single-precision value, and every
    // colour lies far past the end.
    ScreenFileBuilder far(ScreenLayout{64, 8768, 16777204});
    far.setMapEntry(3, 3, 0xFFFF);
    inputs.push_back({"far-colour-table", far.bytes()});

    inputs.push_back({"signature-only", std::string(ScreenSignature)});
    return inputs;
}

}  // namespace s2draw::test
