#include "converter/Converter.h"

#include <source_location>

#include "console/ConsoleOut.h"
#include "console/LineInput.h"
#include "converter/PreviewDrawing.h"
#include "converter/RawWriter.h"
#include "converter/InputScreenFile.h"
#include "files/BinaryFile.h"
#include "format/TileWalk.h"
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
        case ScreenFile::Place::MapStart: return "Cell Data at ";
        case ScreenFile::Place::ColorBase: return "Color Data at ";
    }
    return "";
}

void printBanner(ConsoleOut& out) {
    out.printText("", LineEnd);
    out.printText("(kalmodravinex", Semicolon);
    out.printText(Escape, Semicolon);
    out.printText(") - .S2D to .RAW converter.", LineEnd);
    out.printText("Version 0.2 (s2draw " S2DRAW_VERSION ", for Linux terminals)", LineEnd);
    out.printText("", LineEnd);
}

// The first question, and the input opened as file 1.
void openInput(const Converter::Services& s) {
    const Bytes inputName = s.input.askText("Input file :");
    s.console.printText("Info for ", Comma);
    s.console.printText(inputName, LineEnd);
    s.files.open(inputName, InputScreenFile::FileNumber);
}

// The signature checked (the run ends when it is missing) and each place printed as it is read.
void reportPlaces(const Converter::Services& s, InputScreenFile& screen) {
    ConsoleOut& out = s.console;
    if (!screen.checkSignature()) {
        out.printText("This is not a .S2D or SEGA SATURN SCR file!", LineEnd);
        s.fatal.endRun();
    }
    screen.readPlaces([&out](ScreenFile::Place place, std::int32_t value) {
        out.printText(placeLabel(place), Semicolon);
        out.printNumber(static_cast<float>(value), LineEnd);
    });
}

struct OutputAnswers {
    bool previewOn = false;
    OutputKind kind = OutputKind::Rgb24;
};

// The last three questions, and the output opened as file 2. The prompts are the program's own
// words, kept as they are on purpose: "plase", and "16-bit RGB" for what is written as 24-bit RGB
// (3 bytes a pixel). Scripts read the dialogue back by these texts: do not mend them.
OutputAnswers askOutput(const Converter::Services& s) {
    const Bytes outputName = s.input.askText("Output file (plase add .RAW):");
    OutputAnswers answers;
    answers.previewOn = s.input.askSingle("Preview (1 = on, 0 = off) :") == 1.0f;
    answers.kind = outputKindFor(s.input.askSingle(".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :"));
    s.files.open(outputName, RawWriter::FileNumber);
    return answers;
}

// The tile walk: each tile written at once, and a dot after each row of tiles; with the preview on,
// each pixel shown before it is written, and no dots.
void convertTiles(const Converter::Services& s, InputScreenFile& screen, OutputAnswers answers) {
    RawWriter writer(s.files, screen, answers.kind);
    PreviewDrawing preview(
        s.surface, [&screen](int colour) { return screen.readColor(static_cast<std::uint8_t>(colour)); }, &s.keys,
        [&s] { s.fatal.pollSignals(); }, [&s] { s.files.writeBack(); });
    if (answers.previewOn) preview.start();

    // Every pixel's colour reads and writes report here, whether it goes out alone or in its tile.
    const auto pixelSite = std::source_location::current();
    if (answers.previewOn) {
        walkTiles(screen, [&](const Tile& tile) {
            // Where nothing on the way can fail or stop, the tile is written at once and shown after:
            // no one can tell that from each pixel shown and then written, which costs two calls a
            // pixel.
            if (writer.writeTileHeld(tile.left, tile.top, tile.pattern, pixelSite)) {
                preview.plotTile(tile.left, tile.top, tile.pattern);
                return;
            }
            for (int cellRow = 0; cellRow < CellSize; ++cellRow) {
                for (int cellColumn = 0; cellColumn < CellSize; ++cellColumn) {
                    const std::uint8_t index = tile.pattern[static_cast<std::size_t>(CellSize * cellRow + cellColumn)];
                    preview.plotPixel(tile.left + cellColumn, tile.top + cellRow, index);
                    writer.writePixel(tile.left + cellColumn, tile.top + cellRow, index, pixelSite);
                }
            }
        }, [&preview](int) { preview.rowDone(); });
    } else {
        walkTiles(
            screen, [&](const Tile& tile) { writer.writeTile(tile.left, tile.top, tile.pattern, pixelSite); },
            [&s](int) { s.console.printText(".", Semicolon); });
    }
    preview.end();
}

// How to open the output in an image editor.
void printClosingText(ConsoleOut& out, OutputKind kind) {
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
}

}  // namespace

void Converter::run() {
    printBanner(s_.console);
    openInput(s_);
    InputScreenFile screen(s_.files);
    reportPlaces(s_, screen);
    const OutputAnswers answers = askOutput(s_);
    convertTiles(s_, screen, answers);
    printClosingText(s_.console, answers.kind);

    s_.files.close(InputScreenFile::FileNumber);
    s_.files.close(RawWriter::FileNumber);
    s_.fatal.endRun();
}

}  // namespace s2draw
