// The kitty image protocol: the picture goes over at its own size as zlib-compressed RGB (through
// libdeflate, as the PNG encoder's stream), and the terminal scales it to the box. Compressed, a
// screen file's picture (large areas of one colour, repeated tiles) is a few tens of kilobytes
// where the bare pixels would be a megabyte and more, which a terminal takes tens of milliseconds
// to read.
#include <libdeflate.h>

#include <memory>
#include <new>

#include "display/modes/DrawingStyle.h"
#include "display/modes/PictureEncoder.h"
#include "platform/TerminalSequences.h"

namespace s2draw {

namespace {

// The payload of one escape sequence: the protocol takes at most 4096 bytes of base64 in each.
constexpr std::size_t ChunkBytes = 4096;

void appendBase64(std::string& out, const unsigned char* bytes, std::size_t count) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += Digits[group >> 18];
        out += Digits[(group >> 12) & 63];
        out += Digits[(group >> 6) & 63];
        out += Digits[group & 63];
    }
    if (i < count) {
        const unsigned group = bytes[i] << 16 | (i + 1 < count ? bytes[i + 1] << 8 : 0);
        out += Digits[group >> 18];
        out += Digits[(group >> 12) & 63];
        out += i + 1 < count ? Digits[(group >> 6) & 63] : '=';
        out += '=';
    }
}

class KittyPicture final : public PictureEncoder {
public:
    // libdeflate's default level: for the demo's picture a fifth of the bytes that level 1 gives
    // (8 KB against 39 KB), for a millisecond or so more per frame.
    KittyPicture() : compressor_(libdeflate_alloc_compressor(6)) {
        if (!compressor_) throw std::bad_alloc();
    }

    using PictureEncoder::encode;

    void encode(const Picture& picture, const PictureBox& box, std::string& out) override {
        rgb_.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
        unsigned char* target = rgb_.data();
        for (int y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = picture.row(y);
            for (int x = 0; x < picture.width; ++x) {
                const Rgb colour = (*picture.colours)[row[x]];
                *target++ = colour.red;
                *target++ = colour.green;
                *target++ = colour.blue;
            }
        }
        packed_.resize(libdeflate_zlib_compress_bound(compressor_.get(), rgb_.size()));
        // Never 0 with room for the bound.
        const std::size_t packedSize =
            libdeflate_zlib_compress(compressor_.get(), rgb_.data(), rgb_.size(), packed_.data(), packed_.size());

        // Under the text (z = -1), so that a report written on the graphics screen can be read; no
        // replies (q = 2), which would arrive as keys; the cursor left where it is (C = 1).
        const std::string header = "a=T,z=-1,q=2,C=1,f=24,o=z,s=" + std::to_string(picture.width) +
                                   ",v=" + std::to_string(picture.height) + ",c=" + std::to_string(box.columns) +
                                   ",r=" + std::to_string(box.rows) + ",";
        constexpr std::size_t BytesPerChunk = ChunkBytes / 4 * 3;
        for (std::size_t at = 0; at < packedSize || at == 0; at += BytesPerChunk) {
            const std::size_t count = std::min<std::size_t>(BytesPerChunk, packedSize - at);
            const bool last = at + count >= packedSize;
            out += sequence::KittyCommandStart;
            if (at == 0) out += header;
            out += last ? "m=0;" : "m=1;";
            appendBase64(out, packed_.data() + at, count);
            out += sequence::StringTerminator;
            if (last) break;
        }
    }

private:
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    std::vector<unsigned char> rgb_;
    std::vector<unsigned char> packed_;
};

std::unique_ptr<PictureEncoder> makeKitty(const PreviewEnvironment&) { return std::make_unique<KittyPicture>(); }

}  // namespace

extern const DrawingStyle KittyStyle{
    .mode = DrawingMode::Kitty,
    .name = "kitty",
    .key = "kitty",
    .image = true,
    .needsCellPixels = false,
    .background = sequence::BlackBackground,
    .text = sequence::StatusText,
    .beforePicture = sequence::DeleteKittyImages,  // a new picture replaces the last one
    .onLeave = sequence::DeleteKittyImages,        // and none stays behind
    .makeEncoder = makeKitty,
};

}  // namespace s2draw
