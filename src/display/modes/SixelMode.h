#pragma once
// Sixel pictures through libsixel: the picture's indices scaled by repetition (never blended) and
// its colours as the sixel colour registers, so every pixel shows exactly its entry's colour.
// The sixel mode's style (SixelStyle) is defined with it.
#include <cstdint>
#include <string>
#include <vector>

#include "display/modes/PictureEncoder.h"

struct sixel_dither;
struct sixel_output;

namespace s2draw {

class SixelPicture final : public PictureEncoder {
public:
    SixelPicture();
    ~SixelPicture() override;
    SixelPicture(const SixelPicture&) = delete;
    SixelPicture& operator=(const SixelPicture&) = delete;

    using PictureEncoder::encode;
    void encode(const Picture& picture, const PictureBox& box, std::string& out) override;

private:
    static int collect(char* data, int size, void* target);

    sixel_dither* dither_ = nullptr;
    sixel_output* output_ = nullptr;
    std::string* target_ = nullptr;
    std::vector<std::uint8_t> scaled_;
    std::vector<int> sourceColumn_;  // for each column of the scaled picture, the column it repeats
    int scaledWidth_ = 0;
    int sourceWidth_ = 0;
};

}  // namespace s2draw
