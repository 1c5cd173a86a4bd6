#pragma once
// Pictures drawn through libchafa (the block symbol modes, SymbolMode.cpp): the terminal's entry in
// libchafa's database, a canvas kept while the box stays the same, and the picture handed over in
// its colours as RGBA. A mode says how its canvas is set up and how the printed canvas goes to the
// terminal. What the database offers a terminal also decides the drawing mode (chooseDrawingMode).
// libchafa draws on the caller's thread. Where the memory that a call needs is not there, the call
// is not made: std::bad_alloc is thrown, as by any allocation of ours.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/modes/PictureEncoder.h"

struct ChafaCanvas;
struct ChafaCanvasConfig;
struct ChafaTermInfo;

namespace s2draw {

class ChafaPicture : public PictureEncoder {
public:
    struct Capabilities {
        bool kitty = false;
        bool trueColour = false;
        bool indexed256 = false;
    };
    // What libchafa's terminal database offers for these NAME=VALUE variables.
    static Capabilities capabilities(const std::vector<std::string>& variables);

    explicit ChafaPicture(const std::vector<std::string>& variables);
    ~ChafaPicture() override;
    ChafaPicture(const ChafaPicture&) = delete;
    ChafaPicture& operator=(const ChafaPicture&) = delete;

    using PictureEncoder::encode;
    void encode(const Picture& picture, const PictureBox& box, std::string& out) final;

protected:
    // Sets the canvas's mode, pixel mode and symbols; the geometry and "colours as they are" are set.
    virtual void configure(ChafaCanvasConfig* config, const Picture& picture, const PictureBox& box) = 0;
    // Appends the printed canvas to out as the mode sends it.
    virtual void emit(std::string_view printed, const PictureBox& box, std::string& out) = 0;

private:
    void makeCanvas(const Picture& picture, const PictureBox& box);

    ChafaTermInfo* termInfo_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    PictureBox canvasBox_{};
    int canvasSourceWidth_ = 0;
    int canvasSourceHeight_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace s2draw
