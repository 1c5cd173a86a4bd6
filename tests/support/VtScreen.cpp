/*
 * Drives libvterm and keeps what it reports. feed() parses the program's bytes, and during that
 * call the callbacks record modes, bells, scrolled lines and answers in the VtScreen. Cells,
 * colours and the cursor are not stored here but asked of libvterm on each read. The emulator
 * holds a pointer to the VtScreen, so the object must stay at one address.
 */
#include "support/VtScreen.h"

#include <stdexcept>
#include <utility>
#include <vterm.h>

namespace s2draw::test {

// The lead byte tells the length and each later byte carries six bits: U+2190 gives E2 86 90.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {

// Turns a run of cells into text, for rows on the screen and for lines scrolled off alike. Spaces
// the program wrote at the end are dropped like blank cells.
std::string cellsText(const VTermScreenCell* cells, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const VTermScreenCell& cell = cells[i];
        if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
        if (cell.chars[0] == 0) {
            text += ' ';
            continue;
        }
        // A cell may hold a base character with combining marks; the list ends at a 0 or when the
        // array is full.
        for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
            text += utf8(cell.chars[k]);
        }
    }
    const auto end = text.find_last_not_of(' ');
    // A row of blanks alone has no last character to keep and becomes empty.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

// Bridges libvterm's C callbacks to the private fields; user is the VtScreen given at
// registration. It stands outside the unnamed namespace because VtScreen's friend declaration
// names it.
struct VtScreenCallbacks {
    static VtScreen& self(void* user) { return *static_cast<VtScreen*>(user); }

    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        VtScreen& screen = self(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: screen.cursorVisible_ = value->boolean != 0; break;
        case VTERM_PROP_CURSORBLINK: screen.cursorBlink_ = value->boolean != 0; break;
        case VTERM_PROP_ALTSCREEN: screen.alternateScreen_ = value->boolean != 0; break;
        case VTERM_PROP_CURSORSHAPE:
            screen.cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE
                                      ? VtScreen::CursorShape::Underline
                                  : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT
                                      ? VtScreen::CursorShape::Bar
                                      : VtScreen::CursorShape::Block;
            break;
        default: break;
        }
        // Returning 1 accepts the change; on 0 libvterm would not apply the property.
        return 1;
    }

    static int bell(void* user) {
        ++self(user).bells_;
        return 1;
    }

    // The cells belong to libvterm, so they are turned into text during the call.
    static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
        self(user).scrolledOff_.push_back(cellsText(cells, columns));
        return 1;
    }

    static void output(const char* bytes, size_t length, void* user) {
        // Answers queue up in order until takeAnswers() collects them.
        self(user).answers_.append(bytes, length);
    }
};

namespace {

// libvterm keeps a pointer to this table, so it must outlive every screen. The entries go by
// position.
const VTermScreenCallbacks screenCallbacks = {
    nullptr,                           // damage
    nullptr,                           // moverect
    nullptr,                           // movecursor
    VtScreenCallbacks::setTermProp,    // settermprop
    VtScreenCallbacks::bell,           // bell
    nullptr,                           // resize
    VtScreenCallbacks::pushLine,       // sb_pushline
    nullptr,                           // sb_popline
};

// The colour is taken by value because the conversion to RGB overwrites it; kind and index must be
// read before that. Default is tested first, as it is a flag on top of the colour's type.
VtColour convert(const VTermScreen* screen, VTermColor colour) {
    VtColour result;
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        result.kind = VtColour::Kind::Default;
    } else if (VTERM_COLOR_IS_INDEXED(&colour)) {
        result.kind = VtColour::Kind::Indexed;
        result.index = colour.indexed.idx;
    } else {
        result.kind = VtColour::Kind::Rgb;
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
    return result;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns)
    : vt_(vterm_new(rows, columns)), screen_(nullptr), rows_(rows), columns_(columns) {
    if (!vt_) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, VtScreenCallbacks::output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screenCallbacks, this);
    // Without this libvterm refuses the switch to the alternate screen and alternateScreen() would
    // stay false.
    vterm_screen_enable_altscreen(screen_, 1);
    // Last, so that the properties set by the reset reach the callbacks.
    vterm_screen_reset(screen_, 1);
}

// The screen layer belongs to vt_ and is freed with it.
VtScreen::~VtScreen() { vterm_free(vt_); }

// An escape sequence may be split between calls, since the parser keeps its state.
void VtScreen::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void VtScreen::resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
    vterm_screen_flush_damage(screen_);
    // The readers loop up to these sizes, so they must follow the emulator's.
    rows_ = rows;
    columns_ = columns;
}

std::string VtScreen::rowText(int row) const {
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns_));
    for (int column = 0; column < columns_; ++column) {
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cells[static_cast<std::size_t>(column)]);
    }
    return cellsText(cells.data(), columns_);
}

std::string VtScreen::text() const {
    std::string all;
    for (int row = 0; row < rows_; ++row) all += rowText(row) + "\n";
    return all;
}

bool VtScreen::shows(std::string_view text) const { return rowShowing(text) >= 0; }

// Rows are searched from the top; an empty text is found in row 0.
int VtScreen::rowShowing(std::string_view text) const {
    for (int row = 0; row < rows_; ++row) {
        if (rowText(row).find(text) != std::string::npos) return row;
    }
    return -1;
}

namespace {
VTermScreenCell cellAt(VTermScreen* screen, int row, int column) {
    // Zeroed first, because libvterm fills in nothing for a position outside the grid.
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    return cell;
}
}  // namespace

char32_t VtScreen::cell(int row, int column) const {
    // The right half of a wide glyph gives 0xFFFFFFFF, not 0.
    return cellAt(screen_, row, column).chars[0];
}

VtColour VtScreen::foreground(int row, int column) const {
    return convert(screen_, cellAt(screen_, row, column).fg);
}

VtColour VtScreen::background(int row, int column) const {
    return convert(screen_, cellAt(screen_, row, column).bg);
}

bool VtScreen::reverse(int row, int column) const {
    return cellAt(screen_, row, column).attrs.reverse != 0;
}

VtPos VtScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
}

// Hands over the answers and leaves the store empty in one step.
std::string VtScreen::takeAnswers() { return std::exchange(answers_, {}); }

}  // namespace s2draw::test
