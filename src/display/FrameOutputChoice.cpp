/*
 * Decides between an off-screen surface and a terminal display, and connects the latter to its
 * terminals. One terminal is written to and measured, while the other answers queries; they may be
 * the same one. The link between them and the display holds plain references, so both must outlive
 * the output returned.
 */
#include "display/FrameOutputChoice.h"

#include "display/TerminalOutput.h"
#include "platform/Terminal.h"

namespace s2draw {

namespace {

constexpr int QueryTimeoutMs = 300;

class TerminalScreenLink final : public TerminalLink {
public:
    TerminalScreenLink(Terminal& screen, Terminal& asker) : screen_(screen), asker_(asker) {}

    void write(std::string_view bytes) override { screen_.write(bytes); }

    ScreenGeometry geometry() override {
        const Terminal::Size size = screen_.size();
        ScreenGeometry result{size.rows, size.columns, 0, 0};
        // Without a pixel size the cell stays 0 x 0, which cellPixels replaces with its default.
        // With one, 800 pixels over 80 columns give a cell 10 wide.
        if (size.pixelWidth > 0 && size.pixelHeight > 0) {
            result.cellWidth = size.pixelWidth / size.columns;
            result.cellHeight = size.pixelHeight / size.rows;
        }
        return result;
    }

    std::optional<std::string> ask(std::string_view request, std::string_view finalBytes) override {
        return asker_.query(request, finalBytes, QueryTimeoutMs);
    }

    void graphicsShown(bool shown) override { screen_.noteGraphicsShown(shown); }

private:
    Terminal& screen_;
    Terminal& asker_;
};

}  // namespace

std::unique_ptr<FrameOutput> chooseFrameOutput(Terminal* screen, Terminal* asker, PreviewEnvironment environment) {
    if (!screen) return std::make_unique<OffScreenOutput>();
    return chooseTerminalOutput(*screen, asker ? *asker : *screen, std::move(environment));
}

std::unique_ptr<TerminalOutput> chooseTerminalOutput(Terminal& screen, Terminal& asker, PreviewEnvironment environment,
                                                     std::optional<DrawingMode> forced) {
    return std::make_unique<TerminalOutput>(std::make_unique<TerminalScreenLink>(screen, asker),
                                             std::move(environment), forced);
}

}  // namespace s2draw
