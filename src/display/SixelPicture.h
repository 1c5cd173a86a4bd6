#pragma once
// Sixel pictures through libsixel: the surface's indices scaled by repetition (never blended) and
// its palette as the sixel colour registers, so every pixel shows exactly its entry's colour.
#include <cstdint>
#include <string>
#include <vector>

#include "display/PictureEncoder.h"

struct sixel_dither;
struct sixel_output;

namespace s2draw {

class SixelPicture final : public PictureEncoder {
public:
    SixelPicture();
    ~SixelPicture() override;
    SixelPicture(const SixelPicture&) = delete;
    SixelPicture& operator=(const SixelPicture&) = delete;

    void encode(const Frame& frame, const PictureBox& box, std::string& out) override;

private:
    static int collect(char* data, int size, void* target);

    sixel_dither* dither_ = nullptr;
    sixel_output* output_ = nullptr;
    std::string* target_ = nullptr;
    std::vector<std::uint8_t> scaled_;
    std::vector<int> sourceColumn_;  // for each picture column, the surface column it repeats
    int scaledWidth_ = 0;
};

}  // namespace s2draw
