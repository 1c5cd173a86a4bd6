#include "converter/RawWriter.h"

#include "converter/InputScreenFile.h"

namespace s2draw {

OutputKind outputKindFor(float answer) {
    return answer == 1.0f ? OutputKind::Gray8 : OutputKind::Rgb24;
}

// A device gives its bytes in turn, so its colours are read at every pixel like a shared file's.
RawWriter::RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind)
    : files_(files),
      screen_(screen),
      kind_(kind),
      keepColors_(files.positioned(InputScreenFile::FileNumber) &&
                  !files.sameFile(InputScreenFile::FileNumber, FileNumber)) {}

void RawWriter::keepColor(std::uint8_t index, const std::source_location& where) {
    colors_[index] = colorComponents(screen_.readColor(index, where));
    kept_[index] = true;
}

void RawWriter::writeRow(int x, int y, std::span<const std::uint8_t, CellSize> indices,
                         std::source_location where) {
    const std::int32_t position = pixelPosition(kind_, x, y);
    if (kind_ == OutputKind::Gray8) {
        files_.putEach(FileNumber, position, {reinterpret_cast<const char*>(indices.data()), CellSize}, where);
        return;
    }
    if (!keepColors_) {
        for (int i = 0; i < CellSize; ++i) writePixel(x + i, y, indices[static_cast<std::size_t>(i)], where);
        return;
    }
    std::array<char, 3 * CellSize> bytes;
    std::size_t written = 0;  // pixels of the row already put
    for (std::size_t i = 0; i < CellSize; ++i) {
        if (!kept_[indices[i]]) {
            // The pixels before this one reach the file before its colour is read.
            files_.putEach(FileNumber, position + static_cast<std::int32_t>(3 * written),
                           std::span<const char>(bytes).subspan(3 * written, 3 * (i - written)), where);
            written = i;
            keepColor(indices[i], where);
        }
        colorBytes(colors_[indices[i]], &bytes[3 * i]);
    }
    files_.putEach(FileNumber, position + static_cast<std::int32_t>(3 * written),
                   std::span<const char>(bytes).subspan(3 * written), where);
}

}  // namespace s2draw
