/*
 * Builds a screen file in memory from a picture. madePicture turns any of the three input kinds
 * into indices and colour words, and writeScreenFile packs those indices into patterns and lays
 * out header, map, colours and patterns. A set problem means the picture was refused and its
 * indices are incomplete, so look at it before writing.
 */
#include "wayback/ScreenWriter.h"

#include <algorithm>

#include "wayback/PatternPacking.h"

namespace s2draw {

MadeFile writeScreenFile(const ScreenPicture& picture, std::span<const std::uint8_t> header) {
    const PatternLayout layout = packPatterns(picture.indices);
    MadeFile made{.bytes = std::vector<std::uint8_t>(MadePatternOffset + layout.bytes.size(), 0),
                  .patternBytes = layout.bytes.size(),
                  .plainBytes = layout.plainBytes};
    std::vector<std::uint8_t>& bytes = made.bytes;
    // The template goes in first so that the signature and the places written next replace its
    // bytes. A short or empty header leaves the rest at 0, and a longer one is cut at HeaderSize.
    std::copy_n(header.begin(), std::min<std::size_t>(header.size(), HeaderSize), bytes.begin());
    std::copy(ScreenSignature.begin(), ScreenSignature.end(), bytes.begin());

    writePlaces(std::span(bytes).first<HeaderSize>(), MadePlaces);

    for (std::size_t tile = 0; tile < layout.words.size(); ++tile) {
        putWord(&bytes[MadeMapOffset + 2 * tile], layout.words[tile]);
    }
    for (std::size_t index = 0; index < ColorCount; ++index) putWord(&bytes[MadeColorOffset + 2 * index], picture.colors[index]);
    std::copy(layout.bytes.begin(), layout.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(MadePatternOffset));
    return made;
}

MadePicture madePicture(const InputPicture& input, const std::array<ColorWord, ColorCount>* templateColors) {
    MadePicture made;
    ScreenPicture& picture = *made.picture;
    switch (input.kind) {
        case PictureKind::Indexed:
            std::copy(input.values.begin(), input.values.end(), picture.indices.begin());
            for (std::size_t i = 0; i < input.palette.size() && i < ColorCount; ++i) {
                picture.colors[i] = colorWordOf(fiveBitColor(input.palette[i]));
            }
            made.colorsUsed = static_cast<int>(std::min<std::size_t>(input.palette.size(), ColorCount));
            break;
        case PictureKind::Gray:
            std::copy(input.values.begin(), input.values.end(), picture.indices.begin());
            for (std::size_t i = 0; i < ColorCount; ++i) {
                // Eight neighbouring indices share a level: 8 to 15 give 1, and 255 gives 31, the
                // top of 5 bits.
                const auto level = static_cast<std::uint8_t>(i >> 3);
                picture.colors[i] = templateColors ? (*templateColors)[i] : colorWordOf({level, level, level});
            }
            made.colorsUsed = ColorCount;
            break;
        case PictureKind::Color: {
            // One slot for each 15-bit colour, -1 until that colour is met.
            std::vector<int> indexOf(1 << 15, -1);
            int count = 0;
            for (std::size_t pixel = 0; pixel < input.colors.size(); ++pixel) {
                const ColorWord word = colorWordOf(fiveBitColor(input.colors[pixel]));
                int& index = indexOf[word];
                if (index < 0) index = count++;
                // Past 256 colours nothing more is stored, since an index must fit a byte, but
                // count goes on so that the refusal can tell the full number.
                if (index < ColorCount) {
                    picture.indices[pixel] = static_cast<std::uint8_t>(index);
                    picture.colors[static_cast<std::size_t>(index)] = word;
                }
            }
            if (count > ColorCount) {
                made.problem = "the picture has " + std::to_string(count) +
                               " distinct colours (5 bits a component); a colour table holds 256";
            }
            made.colorsUsed = std::min(count, ColorCount);
            break;
        }
    }
    return made;
}

}  // namespace s2draw
