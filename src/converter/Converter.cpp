#include "converter/Converter.h"

#include <source_location>

#include "console/ConsoleOut.h"
#include "console/LineInput.h"
#include "converter/PreviewDrawing.h"
#include "converter/RawWriter.h"
#include "converter/InputScreenFile.h"
#include "files/BinaryFile.h"
#include "base/FatalError.h"

namespace s2draw {

namespace {

using enum PrintSeparator;

// The title line holds byte 27 between the name and the closing parenthesis: the screen shows it
// as an arrow, a redirected output gets the byte itself.
constexpr ByteView Escape = "\x1b";

ByteView placeLabel(ScreenFile::Place place) {
    switch (place) {
        case ScreenFile::Place::PatternBase: return "Tile Map at ";
        case ScreenFile::Place::MapCursor: return "Cell Data at ";
        case ScreenFile::Place::ColorBase: return "Color Data at ";
    }
    return "";
}

}  // namespace

void Converter::printBanner() {
    ConsoleOut& out = s_.console;
    out.printText("", LineEnd);
    out.printText("(kalmodravinex", Semicolon);
    out.printText(Escape, Semicolon);
    out.printText(") - .S2D to .RAW converter.", LineEnd);
    out.printText("Version 0.2 (s2draw " S2DRAW_VERSION ", for Linux terminals)", LineEnd);
    out.printText("", LineEnd);
}

void Converter::run() {
    ConsoleOut& out = s_.console;
    printBanner();

    const Bytes inputName = s_.input.askText("Input file :");
    out.printText("Info for ", Comma);
    out.printText(inputName, LineEnd);
    s_.files.open(inputName, InputScreenFile::FileNumber);

    InputScreenFile screen(s_.files);
    if (!screen.checkSignature()) {
        out.printText("This is not a .S2D or SEGA SATURN SCR file!", LineEnd);
        s_.fatal.endRun();
    }
    screen.readPlaces([&out](ScreenFile::Place place, std::int32_t value) {
        out.printText(placeLabel(place), Semicolon);
        out.printNumber(static_cast<float>(value), LineEnd);
    });

    const Bytes outputName = s_.input.askText("Output file (plase add .RAW):");
    const bool previewOn = s_.input.askSingle("Preview (1 = on, 0 = off) :") == 1.0f;
    const OutputKind kind =
        outputKindFor(s_.input.askSingle(".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :"));
    s_.files.open(outputName, RawWriter::FileNumber);

    RawWriter writer(s_.files, screen, kind);
    PreviewDrawing preview(
        s_.surface, [&screen](int colour) { return screen.readColor(static_cast<std::uint8_t>(colour)); }, &s_.keys,
        [this] { s_.fatal.pollSignals(); });
    if (previewOn) preview.start();

    // Every pixel's colour reads and writes report here, whether it goes out alone or in its tile.
    const auto pixelSite = std::source_location::current();
    for (int tileRow = 0; tileRow < MapTiles; ++tileRow) {
        for (int tileColumn = 0; tileColumn < MapTiles; ++tileColumn) {
            const TilePattern pattern = screen.readPattern(screen.nextMapEntry());
            const int left = CellSize * tileColumn;
            const int top = CellSize * tileRow;
            if (!previewOn) {
                writer.writeTile(left, top, pattern, pixelSite);
                continue;
            }
            // Each pixel is shown before it is written.
            for (int cellRow = 0; cellRow < CellSize; ++cellRow) {
                for (int cellColumn = 0; cellColumn < CellSize; ++cellColumn) {
                    const std::uint8_t index = pattern[static_cast<std::size_t>(CellSize * cellRow + cellColumn)];
                    preview.plotPixel(left + cellColumn, top + cellRow, index);
                    writer.writePixel(left + cellColumn, top + cellRow, index, pixelSite);
                }
            }
        }
        if (!previewOn) out.printText(".", Semicolon);
    }
    preview.end();

    out.printText("", LineEnd);
    out.printText("Open file in .RAW format - Adobe Photoshop settings :", LineEnd);
    out.printText("Width = 512", LineEnd);
    out.printText("Height = 512", LineEnd);
    if (kind == OutputKind::Gray8) {
        out.printText("1 channel, 8 bit", LineEnd);
        out.printText("Header = 512", LineEnd);
    } else {
        out.printText("3 channels, 8 bit, Interlaced", LineEnd);
        out.printText("Header = 1538", LineEnd);
    }

    s_.files.close(InputScreenFile::FileNumber);
    s_.files.close(RawWriter::FileNumber);
    s_.fatal.endRun();
}

}  // namespace s2draw
