#pragma once
// Turns a picture into the terminal bytes of one drawing mode, sized to its box. The cursor stands
// at the box's top-left cell when the bytes are written. Each mode's style makes its encoder.
#include <string>

#include "display/Frame.h"
#include "display/Picture.h"
#include "display/PictureBox.h"

namespace s2draw {

class PictureEncoder {
public:
    virtual ~PictureEncoder() = default;
    // Appends the picture to out.
    virtual void encode(const Picture& picture, const PictureBox& box, std::string& out) = 0;
    // The whole frame in its palette's colours.
    void encode(const Frame& frame, const PictureBox& box, std::string& out);
};

}  // namespace s2draw
