#pragma once
// A real terminal emulator (libvterm) for tests: feed it what a program wrote to its terminal and
// read back the cells, the cursor and the modes, as a person would see them.
//
// Rows and columns count from 0, as libvterm counts them (the converter's own rows count from 1).
// What the emulated terminal answers (the cursor position report to ESC [6n, the device
// attributes to ESC [c) is collected; takeAnswers() hands it over so that it can be sent back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "platform/ByteSink.h"

struct VTerm;
struct VTermScreen;

namespace s2draw::test {

struct VtPos {
    int row = 0;
    int column = 0;
    bool operator==(const VtPos&) const = default;
};

struct VtColour {
    enum class Kind { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    int index = -1;  // the palette index for Kind::Indexed, otherwise -1
    std::uint8_t red = 0, green = 0, blue = 0;  // the colour as shown, whatever the kind
    bool operator==(const VtColour&) const = default;
};

class VtScreen {
public:
    explicit VtScreen(int rows = 25, int columns = 80);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void feed(std::string_view bytes);
    // A new size, as when the terminal's window is dragged larger or smaller.
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // A row's text in UTF-8, blank cells as spaces, trailing blanks dropped.
    std::string rowText(int row) const;
    // Every row's text, each followed by "\n".
    std::string text() const;
    // True when some row shows the text (texts do not run across rows).
    bool shows(std::string_view utf8) const;
    // The row that shows the text first, or -1.
    int rowShowing(std::string_view utf8) const;

    // The cell's first code point; 0 for a cell never written (or erased).
    char32_t cell(int row, int column) const;
    VtColour foreground(int row, int column) const;
    VtColour background(int row, int column) const;
    bool reverse(int row, int column) const;

    VtPos cursor() const;
    bool cursorVisible() const { return cursorVisible_; }
    bool cursorBlinking() const { return cursorBlink_; }
    enum class CursorShape { Block, Underline, Bar };
    CursorShape cursorShape() const { return cursorShape_; }
    // The alternate screen, as libvterm reports it through its property callback.
    bool alternateScreen() const { return alternateScreen_; }
    int bells() const { return bells_; }

    // Lines that scrolled off the top, oldest first (UTF-8, trailing blanks dropped).
    const std::vector<std::string>& scrolledOff() const { return scrolledOff_; }

    // The terminal's answers since the last call.
    std::string takeAnswers();

private:
    friend struct VtScreenCallbacks;

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_;
    int columns_;
    bool cursorVisible_ = true;
    bool cursorBlink_ = true;
    CursorShape cursorShape_ = CursorShape::Block;
    bool alternateScreen_ = false;
    int bells_ = 0;
    std::vector<std::string> scrolledOff_;
    std::string answers_;
};

// A code point as UTF-8.
std::string utf8(char32_t codePoint);

// A byte sink that shows what is written to it on a VtScreen, keeping the raw bytes and counting
// the writes (each console operation should be one).
class VtScreenSink final : public ByteSink {
public:
    explicit VtScreenSink(VtScreen& screen) : screen_(screen) {}
    void write(std::string_view bytes) override {
        screen_.feed(bytes);
        raw.append(bytes);
        ++writes;
    }
    std::string raw;
    int writes = 0;

private:
    VtScreen& screen_;
};

}  // namespace s2draw::test
