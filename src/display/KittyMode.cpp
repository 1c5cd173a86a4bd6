// The kitty image protocol, through libchafa: the picture goes over as an image at about its own
// size and the terminal scales it to the box.
#include <algorithm>
#include <chafa.h>

#include "display/ChafaPicture.h"
#include "display/DrawingStyle.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

class KittyPicture final : public ChafaPicture {
public:
    using ChafaPicture::ChafaPicture;

private:
    void configure(ChafaCanvasConfig* config, const Picture& picture, const PictureBox& box) override {
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
        // The image at about the picture's own size (one of the box's size would be megabytes).
        chafa_canvas_config_set_cell_geometry(config, std::max(1, (picture.width + box.columns - 1) / box.columns),
                                              std::max(1, (picture.height + box.rows - 1) / box.rows));
    }

    void emit(std::string_view printed, const PictureBox&, std::string& out) override {
        // Under the text (z = -1), so that a report written on the graphics screen can be read.
        constexpr std::string_view Transmit = "\x1b_Ga=T,";
        if (printed.starts_with(Transmit)) {
            out.append(Transmit);
            out.append("z=-1,");
            out.append(printed.substr(Transmit.size()));
        } else {
            out.append(printed);
        }
    }
};

std::unique_ptr<PictureEncoder> makeKitty(const PreviewEnvironment& environment) {
    return std::make_unique<KittyPicture>(environment.variables);
}

}  // namespace

extern const DrawingStyle KittyStyle{
    .mode = DrawingMode::Kitty,
    .name = "kitty",
    .image = true,
    .needsCellPixels = false,
    .background = sequence::BlackBackground,
    .text = "\x1b[0;38;5;250;48;5;16m",  // light grey on the black
    .beforePicture = sequence::DeleteKittyImages,  // a new picture replaces the last one
    .onLeave = sequence::DeleteKittyImages,        // and none stays behind
    .makeEncoder = makeKitty,
};

}  // namespace s2draw
