#include "display/ChafaPicture.h"

#include <algorithm>
#include <chafa.h>
#include <string_view>

namespace s2draw {

namespace {

// libchafa's terminal database reads a NULL-terminated environment.
ChafaTermInfo* detectTerminal(const std::vector<std::string>& variables) {
    std::vector<gchar*> environment;
    environment.reserve(variables.size() + 1);
    for (const std::string& variable : variables) environment.push_back(const_cast<gchar*>(variable.c_str()));
    environment.push_back(nullptr);
    return chafa_term_db_detect(chafa_term_db_get_default(), environment.data());
}

ChafaCanvasMode canvasMode(DrawingMode mode) {
    switch (mode) {
        case DrawingMode::Symbols256: return CHAFA_CANVAS_MODE_INDEXED_256;
        case DrawingMode::Symbols16: return CHAFA_CANVAS_MODE_INDEXED_16;
        default: return CHAFA_CANVAS_MODE_TRUECOLOR;
    }
}

}  // namespace

ChafaPicture::Capabilities ChafaPicture::capabilities(const std::vector<std::string>& variables) {
    ChafaTermInfo* info = detectTerminal(variables);
    Capabilities offered;
    offered.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    offered.trueColour = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
    offered.indexed256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
    chafa_term_info_unref(info);
    return offered;
}

ChafaPicture::ChafaPicture(DrawingMode mode, const std::vector<std::string>& variables)
    : mode_(mode), termInfo_(detectTerminal(variables)) {
    // A mode chosen for a terminal that libchafa does not know still gets its sequences.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(termInfo_, fallback);
    chafa_term_info_unref(fallback);
}

ChafaPicture::~ChafaPicture() {
    if (canvas_) chafa_canvas_unref(canvas_);
    chafa_term_info_unref(termInfo_);
}

void ChafaPicture::makeCanvas(const PictureBox& box) {
    if (canvas_) chafa_canvas_unref(canvas_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, box.columns, box.rows);
    chafa_canvas_config_set_canvas_mode(config, canvasMode(mode_));
    // Colours as they are: no dithering, no contrast stretching.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    if (mode_ == DrawingMode::Kitty) {
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY);
        // The image goes over at about the surface's own size (a frame of the box's size would be
        // megabytes); the terminal scales it to the box.
        chafa_canvas_config_set_cell_geometry(config, std::max(1, (SurfaceWidth + box.columns - 1) / box.columns),
                                              std::max(1, (SurfaceHeight + box.rows - 1) / box.rows));
    } else {
        chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        // A terminal of 16 colours is most likely the Linux console, whose font has the half
        // blocks but not the eighths and quadrants.
        const int tags = mode_ == DrawingMode::Symbols16 ? CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID
                                                         : CHAFA_SYMBOL_TAG_BLOCK;
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SPACE));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_set_work_factor(config, 0.2f);
    }
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvasBox_ = box;
}

void ChafaPicture::encode(const Frame& frame, const PictureBox& box, std::string& out) {
    if (!canvas_ || !(box == canvasBox_)) makeCanvas(box);

    std::array<std::uint32_t, PaletteSize> colours;
    for (int entry = 0; entry < PaletteSize; ++entry) {
        const Rgb6 c = frame.palette[entry];
        colours[entry] = static_cast<std::uint32_t>(widen(c.red)) | static_cast<std::uint32_t>(widen(c.green)) << 8 |
                         static_cast<std::uint32_t>(widen(c.blue)) << 16 | 0xFF000000u;
    }
    std::uint8_t* target = rgba_.data();
    for (std::uint8_t index : frame.pixels) {
        const std::uint32_t c = colours[index];
        *target++ = static_cast<std::uint8_t>(c);
        *target++ = static_cast<std::uint8_t>(c >> 8);
        *target++ = static_cast<std::uint8_t>(c >> 16);
        *target++ = 0xFF;
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), SurfaceWidth, SurfaceHeight,
                                 SurfaceWidth * 4);
    GString* printed = chafa_canvas_print(canvas_, termInfo_);
    const std::string_view text(printed->str, printed->len);
    if (mode_ == DrawingMode::Kitty) {
        // Under the text (z = -1), so that a report written on the graphics screen can be read.
        constexpr std::string_view Transmit = "\x1b_Ga=T,";
        if (text.starts_with(Transmit)) {
            out.append(Transmit);
            out.append("z=-1,");
            out.append(text.substr(Transmit.size()));
        } else {
            out.append(text);
        }
    } else {
        // Each row starts at the box's left column, whatever the terminal does with a line feed.
        const std::string rowStart = "\x1b[" + std::to_string(box.left + 1) + "G";
        std::size_t begin = 0;
        for (;;) {
            const auto end = text.find('\n', begin);
            out.append(text.substr(begin, end - begin));
            if (end == std::string_view::npos) break;
            out += "\r\n";
            out += rowStart;
            begin = end + 1;
        }
    }
    g_string_free(printed, TRUE);
}

}  // namespace s2draw
