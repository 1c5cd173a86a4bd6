// One screen file read two ways: from memory, as the commands read it, and from a disk file through
// the numbered files, as the dialogue reads it. Both must see the same signature, the same places,
// and for each of the first tiles the same map word, pattern and colours, in the order in which the
// walk reads them, then the same colour table: wherever the header points, far past the end
// included. The first byte chooses the transfer (bit 0 set: literal, else cached), whether the rest
// is the file as it is (bit 1 set) or the file after a correct signature, and in its other bits
// how many tiles are read (1 to 64, up to one row of the map).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "console/ConsoleOut.h"
#include "converter/InputScreenFile.h"
#include "files/BinaryFile.h"
#include "format/MemorySource.h"
#include "format/ScreenFile.h"
#include "base/FatalError.h"
#include "support/ByteCapture.h"
#include "support/TempDir.h"
#include "support/Workspace.h"

namespace {

using namespace s2draw;
using namespace s2draw::test;

[[noreturn]] void fail(const char* what, long long where) {
    std::fprintf(stderr, "screenfile_fuzz: the two readings differ: %s (%lld)\n", what, where);
    std::abort();
}

template <class Value>
void same(const char* what, const Value& fromMemory, const Value& fromFile, long long where = -1) {
    if (!(fromMemory == fromFile)) fail(what, where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Workspace workspace("screenfile-fuzz");
    if (size == 0) return 0;
    const FileTransfer transfer = (data[0] & 1) != 0 ? FileTransfer::Literal : FileTransfer::Cached;
    const bool asIs = (data[0] & 2) != 0;
    const int tiles = 1 + (data[0] >> 2);
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes = asIs ? rest : std::string(ScreenFile::Signature) + rest;

    const auto path = workspace / "IN.S2D";
    writeFile(path, bytes);
    ByteCapture reports;
    ConsoleOut console(ConsoleOut::Setup::redirectedTo(reports));
    FatalError fatal(console);
    BinaryFile files(fatal, FileSystem::real(), transfer);

    MemorySource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ScreenFile memory(source);
    try {
        files.open(path.string(), InputScreenFile::FileNumber);
        InputScreenFile file(files);

        same("signature", memory.checkSignature(), file.checkSignature());
        same("places", memory.readPlaces(), file.readPlaces());
        for (int tile = 0; tile < tiles; ++tile) {
            const MapEntry word = memory.nextMapEntry();
            same("map word of tile", word, file.nextMapEntry(), tile);
            const TilePattern pattern = memory.readPattern(word);
            same("pattern of tile", pattern, file.readPattern(word), tile);
            for (const std::uint8_t index : pattern) {
                same("colour", memory.readColor(index), file.readColor(index), index);
            }
        }
        for (int index = 0; index < ColorCount; ++index) {
            const auto colour = static_cast<std::uint8_t>(index);
            same("colour table", memory.readColor(colour), file.readColor(colour), index);
        }
        files.close(InputScreenFile::FileNumber);
    } catch (const RunEnd&) {
        std::fprintf(stderr, "screenfile_fuzz: reading a disk file failed:\n%s\n", reports.bytes().c_str());
        std::abort();
    }
    return 0;
}
