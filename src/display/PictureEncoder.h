#pragma once
// Turns a frame into the terminal bytes of one drawing mode, sized to its box. The cursor stands at
// the box's top-left cell when the bytes are written.
#include <memory>
#include <string>

#include "display/DrawingMode.h"
#include "display/Frame.h"
#include "display/PictureBox.h"

namespace s2draw {

class PictureEncoder {
public:
    virtual ~PictureEncoder() = default;
    // Appends the picture to out.
    virtual void encode(const Frame& frame, const PictureBox& box, std::string& out) = 0;
};

std::unique_ptr<PictureEncoder> makePictureEncoder(DrawingMode mode, const PreviewEnvironment& environment);

}  // namespace s2draw
