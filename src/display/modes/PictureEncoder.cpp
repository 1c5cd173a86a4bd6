/*
 * Widens a frame's palette and hands the frame on as a Picture to the mode's own encode.
 */
#include "display/modes/PictureEncoder.h"

namespace s2draw {

void PictureEncoder::encode(const Frame& frame, const PictureBox& box, std::string& out) {
    const Colours colours = widenPalette(frame.palette);
    encode(pictureOf(frame, colours), box, out);
}

}  // namespace s2draw
