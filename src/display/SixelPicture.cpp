/*
 * Scales a frame's colour indices to the box's pixel size, hands them with the palette to libsixel
 * and appends the bytes it produces to the caller's string. The dither and output objects live as
 * long as the encoder. target_ is set only around sixel_encode, so collect has a string to write
 * to only during that call.
 */
#include "display/SixelPicture.h"

#include <new>
#include <sixel.h>

namespace s2draw {

SixelPicture::SixelPicture() {
    if (SIXEL_FAILED(sixel_dither_new(&dither_, PaletteSize, nullptr))) throw std::bad_alloc();
    sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
    if (SIXEL_FAILED(sixel_output_new(&output_, &SixelPicture::collect, this, nullptr))) {
        // The destructor does not run when the constructor throws, so the dither is released here.
        sixel_dither_unref(dither_);
        throw std::bad_alloc();
    }
    // 7-bit introducers: C1 controls would show as glyphs on a UTF-8 terminal.
    sixel_output_set_8bit_availability(output_, 0);
    sixel_output_set_encode_policy(output_, SIXEL_ENCODEPOLICY_FAST);
}

SixelPicture::~SixelPicture() {
    sixel_output_unref(output_);
    sixel_dither_unref(dither_);
}

int SixelPicture::collect(char* data, int size, void* target) {
    static_cast<SixelPicture*>(target)->target_->append(data, static_cast<std::size_t>(size));
    return size;
}

void SixelPicture::encode(const Frame& frame, const PictureBox& box, std::string& out) {
    const int width = box.pixelWidth;
    const int height = box.pixelHeight;
    // The height has no field of its own: at an equal width, a different buffer size means a
    // different height.
    if (width != scaledWidth_ || scaled_.size() != static_cast<std::size_t>(width) * height) {
        scaledWidth_ = width;
        scaled_.assign(static_cast<std::size_t>(width) * height, 0);
        sourceColumn_.resize(width);
        // At width 640, x = 5 gives 5 * 320 / 640 = 2, so each surface column appears twice.
        for (int x = 0; x < width; ++x) sourceColumn_[x] = x * SurfaceWidth / width;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = frame.pixels.data() + (y * SurfaceHeight / height) * SurfaceWidth;
        std::uint8_t* row = scaled_.data() + static_cast<std::size_t>(y) * width;
        // At height 400, rows 2 and 3 both fall on surface row 1, so row 3 is copied from row 2.
        if (y > 0 && (y * SurfaceHeight / height) == ((y - 1) * SurfaceHeight / height)) {
            std::copy(row - width, row, row);  // the same surface row once more
            continue;
        }
        for (int x = 0; x < width; ++x) row[x] = source[sourceColumn_[x]];
    }

    unsigned char registers[PaletteSize * 3];
    for (int entry = 0; entry < PaletteSize; ++entry) {
        registers[3 * entry] = widen(frame.palette[entry].red);
        registers[3 * entry + 1] = widen(frame.palette[entry].green);
        registers[3 * entry + 2] = widen(frame.palette[entry].blue);
    }
    sixel_dither_set_palette(dither_, registers);

    target_ = &out;
    const SIXELSTATUS status = sixel_encode(scaled_.data(), width, height, 8, dither_, output_);
    target_ = nullptr;
    // Only a failed allocation makes the encoder fail here.
    if (SIXEL_FAILED(status)) throw std::bad_alloc();
}

}  // namespace s2draw
