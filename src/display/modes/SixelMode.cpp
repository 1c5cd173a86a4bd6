/*
 * Scales a picture's palette indices to the box's pixel size by nearest neighbour, loads its
 * colours as the palette, and has libsixel turn both into sixel bytes appended to the caller's
 * string. The dither and output objects live as long as the encoder, and the scaled buffer and
 * column map carry over between frames. An encoder holds state during a call, so it serves one
 * encode at a time.
 */
#include "display/modes/SixelMode.h"

#include <algorithm>
#include <new>
#include <sixel.h>

#include "display/modes/DrawingStyle.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

SixelPicture::SixelPicture() {
    if (SIXEL_FAILED(sixel_dither_new(&dither_, ColorCount, nullptr))) throw std::bad_alloc();
    sixel_dither_set_pixelformat(dither_, SIXEL_PIXELFORMAT_PAL8);
    if (SIXEL_FAILED(sixel_output_new(&output_, &SixelPicture::collect, this, nullptr))) {
        // The destructor does not run when a constructor throws, so the dither is released here.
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

// libsixel calls this with each piece of output; target_ is set only while sixel_encode runs.
int SixelPicture::collect(char* data, int size, void* target) {
    static_cast<SixelPicture*>(target)->target_->append(data, static_cast<std::size_t>(size));
    return size;
}

void SixelPicture::encode(const Picture& picture, const PictureBox& box, std::string& out) {
    const int width = box.pixelWidth;
    const int height = box.pixelHeight;
    // The column map depends on both widths; with the width unchanged, a different buffer size
    // means a new height.
    if (width != scaledWidth_ || picture.width != sourceWidth_ ||
        scaled_.size() != static_cast<std::size_t>(width) * height) {
        scaledWidth_ = width;
        sourceWidth_ = picture.width;
        scaled_.assign(static_cast<std::size_t>(width) * height, 0);
        sourceColumn_.resize(width);
        // From 256 columns to 640, x = 0 to 4 gives 0, 0, 0, 1, 1.
        for (int x = 0; x < width; ++x) sourceColumn_[x] = static_cast<int>(static_cast<long>(x) * picture.width / width);
    }
    for (int y = 0; y < height; ++y) {
        const int sourceRow = static_cast<int>(static_cast<long>(y) * picture.height / height);
        std::uint8_t* row = scaled_.data() + static_cast<std::size_t>(y) * width;
        // From 192 rows to 480, rows 1 and 2 copy row 0, and row 3 reads source row 1.
        if (y > 0 && sourceRow == static_cast<int>(static_cast<long>(y - 1) * picture.height / height)) {
            std::copy(row - width, row, row);  // the same row once more
            continue;
        }
        const std::uint8_t* source = picture.row(sourceRow);
        for (int x = 0; x < width; ++x) row[x] = source[sourceColumn_[x]];
    }

    unsigned char registers[ColorCount * 3];
    for (int entry = 0; entry < ColorCount; ++entry) {
        registers[3 * entry] = (*picture.colours)[entry].red;
        registers[3 * entry + 1] = (*picture.colours)[entry].green;
        registers[3 * entry + 2] = (*picture.colours)[entry].blue;
    }
    sixel_dither_set_palette(dither_, registers);

    target_ = &out;
    const SIXELSTATUS status = sixel_encode(scaled_.data(), width, height, 8, dither_, output_);
    target_ = nullptr;
    // Only a failed allocation makes the encoder fail here.
    if (SIXEL_FAILED(status)) throw std::bad_alloc();
}

namespace {

std::unique_ptr<PictureEncoder> makeSixel(const PreviewEnvironment&) { return std::make_unique<SixelPicture>(); }

}  // namespace

extern const DrawingStyle SixelStyle{
    .mode = DrawingMode::Sixel,
    .name = "sixel",
    .key = "sixel",
    .image = true,
    .needsCellPixels = true,
    .background = sequence::BlackBackground,
    .text = sequence::StatusText,
    .beforePicture = {},
    .onLeave = {},
    .makeEncoder = makeSixel,
};

}  // namespace s2draw
