// Unicode block symbols through libchafa, in true colour, in the 256-colour palette or in the 16
// standard colours.
#include <chafa.h>

#include "display/modes/ChafaPicture.h"
#include "display/modes/DrawingStyle.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

// Light grey on the black: not yet in the shared list of sequences.
constexpr std::string_view Text256 = sequence::StatusText;
constexpr std::string_view Text16 = sequence::StatusText16;

class SymbolPicture final : public ChafaPicture {
public:
    SymbolPicture(ChafaCanvasMode canvasMode, int symbolTags, const std::vector<std::string>& variables)
        : ChafaPicture(variables), canvasMode_(canvasMode), symbolTags_(symbolTags) {}

private:
    void configure(ChafaCanvasConfig* config, const Picture&, const PictureBox&) override {
        chafa_canvas_config_set_canvas_mode(config, canvasMode_);
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(symbolTags_ | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_set_work_factor(config, 0.2f);
    }

    void emit(std::string_view printed, const PictureBox& box, std::string& out) override {
        // Each row starts at the box's left column, whatever the terminal does with a line feed.
        const std::string rowStart = "\x1b[" + std::to_string(box.left + 1) + "G";
        std::size_t begin = 0;
        for (;;) {
            const auto end = printed.find('\n', begin);
            out.append(printed.substr(begin, end - begin));
            if (end == std::string_view::npos) break;
            out += "\r\n";
            out += rowStart;
            begin = end + 1;
        }
    }

    ChafaCanvasMode canvasMode_;
    int symbolTags_;
};

std::unique_ptr<PictureEncoder> makeTrueColour(const PreviewEnvironment& environment) {
    return std::make_unique<SymbolPicture>(CHAFA_CANVAS_MODE_TRUECOLOR, CHAFA_SYMBOL_TAG_BLOCK, environment.variables);
}

std::unique_ptr<PictureEncoder> make256(const PreviewEnvironment& environment) {
    return std::make_unique<SymbolPicture>(CHAFA_CANVAS_MODE_INDEXED_256, CHAFA_SYMBOL_TAG_BLOCK,
                                           environment.variables);
}

// A terminal of 16 colours is most likely the Linux console, whose font has the half blocks but not
// the eighths and quadrants.
std::unique_ptr<PictureEncoder> make16(const PreviewEnvironment& environment) {
    return std::make_unique<SymbolPicture>(CHAFA_CANVAS_MODE_INDEXED_16, CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID,
                                           environment.variables);
}

// Text in whole cells: nothing to ask, nothing to send around a picture.
constexpr DrawingStyle symbolStyle(DrawingMode mode, std::string_view name, std::string_view key,
                                   std::string_view background, std::string_view text,
                                   decltype(DrawingStyle::makeEncoder) makeEncoder) {
    return {mode, name, key, false, false, background, text, {}, {}, makeEncoder};
}

}  // namespace

extern const DrawingStyle SymbolsTrueColourStyle =
    symbolStyle(DrawingMode::SymbolsTrueColour, "symbols, true colour", "symbols", sequence::BlackBackground, Text256,
                makeTrueColour);
extern const DrawingStyle Symbols256Style =
    symbolStyle(DrawingMode::Symbols256, "symbols, 256 colours", "symbols256", sequence::BlackBackground, Text256,
                make256);
extern const DrawingStyle Symbols16Style =
    symbolStyle(DrawingMode::Symbols16, "symbols, 16 colours", "symbols16", sequence::BlackBackground16, Text16,
                make16);

}  // namespace s2draw
