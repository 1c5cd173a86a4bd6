#include "converter/RawWriter.h"


namespace s2draw {

OutputKind outputKindFor(float answer) {
    return answer == 1.0f ? OutputKind::Gray8 : OutputKind::Rgb24;
}

RawWriter::RawWriter(BinaryFile& files, ScreenFile& screen, OutputKind kind)
    : files_(files), screen_(screen), kind_(kind) {}

}  // namespace s2draw
