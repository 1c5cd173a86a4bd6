/*
 * Picks the encoder: SixelPicture for the Sixel mode, and ChafaPicture with the mode and the
 * environment's variables for any other.
 */
#include "display/PictureEncoder.h"

#include "display/ChafaPicture.h"
#include "display/SixelPicture.h"

namespace s2draw {

std::unique_ptr<PictureEncoder> makePictureEncoder(DrawingMode mode, const PreviewEnvironment& environment) {
    if (mode == DrawingMode::Sixel) return std::make_unique<SixelPicture>();
    return std::make_unique<ChafaPicture>(mode, environment.variables);
}

}  // namespace s2draw
