#include "converter/RawWriter.h"

#include "converter/ScreenFile.h"
#include "files/BinaryFile.h"
#include "runtime/Bytes.h"

namespace s2draw {

namespace {

// A 5-bit component becomes a byte by this factor alone: 31 gives 248, never 255.
constexpr unsigned ComponentScale = 8;

}  // namespace

OutputKind outputKindFor(float answer) {
    return answer == 1.0f ? OutputKind::Gray8 : OutputKind::Rgb24;
}

RawWriter::RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind)
    : files_(files), screen_(screen), kind_(kind) {}

void RawWriter::putByte(std::int32_t position, std::uint8_t value, const std::source_location& where) {
    const char byte = static_cast<char>(value);
    files_.put(FileNumber, position, ByteView(&byte, 1), where);
}

// Positions are 1-based with x1 = x + 1 and y1 = y + 1, so the row above the image is the leading
// area: Gray8 pixel (0, 0) lands at offset 512, Rgb24 pixel (0, 0) at offset 1538.
void RawWriter::writePixel(int x, int y, std::uint8_t index, std::source_location where) {
    const std::int32_t pixel = (x + 1) + ImageSide * (y + 1);
    if (kind_ == OutputKind::Gray8) {
        putByte(pixel, index, where);
        return;
    }
    const ColorComponents color = colorComponents(screen_.readColor(index, where));
    const std::int32_t red = 3 * pixel;
    putByte(red, static_cast<std::uint8_t>(ComponentScale * color.red), where);
    putByte(red + 1, static_cast<std::uint8_t>(ComponentScale * color.green), where);
    putByte(red + 2, static_cast<std::uint8_t>(ComponentScale * color.blue), where);
}

}  // namespace s2draw
