#include "display/modes/ChafaPicture.h"

#include <chafa.h>

#include <new>

#include "platform/MemoryRoom.h"

namespace s2draw {

namespace {

// libchafa allocates through GLib, which ends the process when an allocation fails. So before each
// call the room that it takes is asked for, with a wide margin: its database and canvas set-up,
// and per cell of the box the pixels that it works on (8 x 8 of 4 bytes), the printed text (some
// 40 bytes in true colour) as the string grows, and the cell itself. Measured: a draw of 80 x 25
// cells takes 0.8 MB, one of 1000 x 300 cells 80 MB.
constexpr std::size_t FixedRoom = std::size_t{2} << 20;
constexpr std::size_t RoomPerCell = 512;

void needRoom(std::size_t cells) {
    if (!memoryRoomFor(FixedRoom + RoomPerCell * cells)) throw std::bad_alloc();
}

// libchafa's terminal database reads a NULL-terminated environment.
ChafaTermInfo* detectTerminal(const std::vector<std::string>& variables) {
    // The entries point into the strings of variables, so the array is usable only while those
    // live unchanged.
    std::vector<gchar*> environment;
    environment.reserve(variables.size() + 1);
    for (const std::string& variable : variables) environment.push_back(const_cast<gchar*>(variable.c_str()));
    environment.push_back(nullptr);
    return chafa_term_db_detect(chafa_term_db_get_default(), environment.data());
}

// libchafa set up for drawing, and the terminal's entry. It draws on one thread, the caller's: the
// threads of its pool are started as a picture is drawn, and one that cannot start (short of
// memory) leaves the drawing waiting for it for ever.
ChafaTermInfo* startDrawing(const std::vector<std::string>& variables) {
    needRoom(0);
    chafa_set_n_threads(1);
    return detectTerminal(variables);
}

}  // namespace

ChafaPicture::Capabilities ChafaPicture::capabilities(const std::vector<std::string>& variables) {
    needRoom(0);
    ChafaTermInfo* info = detectTerminal(variables);
    Capabilities offered;
    offered.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    offered.trueColour = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT);
    offered.indexed256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256);
    chafa_term_info_unref(info);
    return offered;
}

ChafaPicture::ChafaPicture(const std::vector<std::string>& variables) : termInfo_(startDrawing(variables)) {
    // A mode chosen for a terminal that libchafa does not know still gets its sequences.
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(termInfo_, fallback);
    chafa_term_info_unref(fallback);
}

ChafaPicture::~ChafaPicture() {
    // There is no canvas until the first encode.
    if (canvas_) chafa_canvas_unref(canvas_);
    chafa_term_info_unref(termInfo_);
}

void ChafaPicture::makeCanvas(const Picture& picture, const PictureBox& box) {
    if (canvas_) chafa_canvas_unref(canvas_);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, box.columns, box.rows);
    // Colours as they are: no dithering, no contrast stretching.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    // Runs after the shared settings, so it can still change them, and before chafa_canvas_new,
    // which takes its own copy of the configuration; that is why config can be released straight
    // after.
    configure(config, picture, box);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvasBox_ = box;
    canvasSourceWidth_ = picture.width;
    canvasSourceHeight_ = picture.height;
}

void ChafaPicture::encode(const Picture& picture, const PictureBox& box, std::string& out) {
    needRoom(static_cast<std::size_t>(box.columns) * static_cast<std::size_t>(box.rows));
    if (!canvas_ || !(box == canvasBox_) || picture.width != canvasSourceWidth_ ||
        picture.height != canvasSourceHeight_) {
        makeCanvas(picture, box);
    }

    std::array<std::uint32_t, ColorCount> colours;
    for (int entry = 0; entry < ColorCount; ++entry) {
        const Rgb c = (*picture.colours)[entry];
        colours[entry] = static_cast<std::uint32_t>(c.red) | static_cast<std::uint32_t>(c.green) << 8 |
                         static_cast<std::uint32_t>(c.blue) << 16 | 0xFF000000u;
    }
    rgba_.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    std::uint8_t* target = rgba_.data();
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = picture.row(y);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t c = colours[source[x]];
            *target++ = static_cast<std::uint8_t>(c);
            *target++ = static_cast<std::uint8_t>(c >> 8);
            *target++ = static_cast<std::uint8_t>(c >> 16);
            *target++ = 0xFF;
        }
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), picture.width,
                                 picture.height, picture.width * 4);
    GString* printed = chafa_canvas_print(canvas_, termInfo_);
    emit(std::string_view(printed->str, printed->len), box, out);
    g_string_free(printed, TRUE);
}

}  // namespace s2draw
