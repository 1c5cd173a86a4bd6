#pragma once
// Pictures through libchafa: Unicode block symbols in true colour, 256 or 16 colours, or the
// kitty image protocol. The surface is handed over in its palette's colours, widened to 8 bits.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/PictureEncoder.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace s2draw {

class ChafaPicture final : public PictureEncoder {
public:
    struct Capabilities {
        bool kitty = false;
        bool trueColour = false;
        bool indexed256 = false;
    };
    // What libchafa's terminal database offers for these NAME=VALUE variables.
    static Capabilities capabilities(const std::vector<std::string>& variables);

    ChafaPicture(DrawingMode mode, const std::vector<std::string>& variables);
    ~ChafaPicture() override;
    ChafaPicture(const ChafaPicture&) = delete;
    ChafaPicture& operator=(const ChafaPicture&) = delete;

    void encode(const Frame& frame, const PictureBox& box, std::string& out) override;

private:
    void makeCanvas(const PictureBox& box);

    DrawingMode mode_;
    ::ChafaTermInfo* termInfo_ = nullptr;
    ::ChafaCanvas* canvas_ = nullptr;
    PictureBox canvasBox_{};
    std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(SurfacePixels * 4);
};

}  // namespace s2draw
