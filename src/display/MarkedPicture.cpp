#include "display/MarkedPicture.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace s2draw {

namespace {

// White and black first: against most pictures one of them stands out the most.
constexpr Rgb Corners[] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 255}, {255, 255, 0},
                            {0, 255, 255},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255}};

using EntrySet = std::bitset<ColorCount>;

// The squared distance, enough for comparing. White to black is 3 * 255 * 255 = 195075, the
// largest there is.
int distance(Rgb a, Rgb b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// The corner whose nearest colour among those given is the farthest.
Rgb farthestCorner(const EntrySet& entries, const Colours& colours, std::optional<Rgb> also) {
    Rgb best = Corners[0];
    int bestDistance = -1;
    for (const Rgb corner : Corners) {
        int nearest = also ? distance(corner, *also) : 3 * 255 * 255;
        for (int entry = 0; entry < ColorCount; ++entry) {
            if (entries[entry]) nearest = std::min(nearest, distance(corner, colours[entry]));
        }
        if (nearest > bestDistance) {
            best = corner;
            bestDistance = nearest;
        }
    }
    return best;
}

// A rectangle cut to the picture: [left, right) x [top, bottom), empty when left >= right or top >= bottom.
struct Span {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// A left of -2 with a width of 10 gives columns [0, 8). A rectangle wholly outside can end with
// right below left, which counts as empty and makes loops over it run zero times.
Span clip(int left, int top, int width, int height, int pictureWidth, int pictureHeight) {
    return {std::max(0, left), std::max(0, top), std::min(pictureWidth, left + width),
            std::min(pictureHeight, top + height)};
}

// Each pixel of the frame round framed, outside it.
template <typename Visit>
void forEachFramePixel(const Marks& marks, int pictureWidth, int pictureHeight, Visit visit) {
    const MarkRect& inner = *marks.framed;
    const Span outer = clip(inner.left - marks.frameWidth, inner.top - marks.frameHeight,
                            inner.width + 2 * marks.frameWidth, inner.height + 2 * marks.frameHeight, pictureWidth,
                            pictureHeight);
    for (int y = outer.top; y < outer.bottom; ++y) {
        const bool besideOnly = y >= inner.top && y < inner.top + inner.height;
        for (int x = outer.left; x < outer.right; ++x) {
            if (besideOnly && x >= inner.left && x < inner.left + inner.width) {
                // Jumps to the last framed column, and the loop's own step then lands on the first
                // pixel to the right of it.
                x = inner.left + inner.width - 1;  // the framed rectangle itself stays as it is
                continue;
            }
            visit(x, y);
        }
    }
}

// The marked picture's pixels and colours while the marks are drawn.
struct Canvas {
    std::vector<std::uint8_t>& pixels;
    Colours& colours;
    int width;
    int height;
    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The entries that the pixels in span use.
    void addEntriesUnder(const Span& span, EntrySet& entries) {
        for (int y = span.top; y < span.bottom; ++y) {
            for (int x = span.left; x < span.right; ++x) entries.set(at(x, y));
        }
    }
};

// The picture's pixels copied into pixels, and how many of them use each entry.
std::array<long, ColorCount> copyPixels(const Picture& picture, std::vector<std::uint8_t>& pixels) {
    pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    std::array<long, ColorCount> uses{};
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.row(y);
        std::copy(row, row + picture.width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width);
        for (int x = 0; x < picture.width; ++x) ++uses[row[x]];
    }
    return uses;
}

// The stippled rectangles cut to the picture, the empty ones left out.
std::vector<Span> stippledSpans(const Marks& marks, int width, int height) {
    std::vector<Span> spans;
    for (const MarkRect& rect : marks.stippled) {
        const Span span = clip(rect.left, rect.top, rect.width, rect.height, width, height);
        if (!span.empty()) spans.push_back(span);
    }
    return spans;
}

// At least needed entries that no pixel uses: where there are fewer, the nearest two colours in
// use share the entry of the one with more pixels, until there are enough.
std::vector<int> freeEntries(Canvas& canvas, std::array<long, ColorCount>& uses, int needed) {
    std::vector<int> free;
    for (int entry = 0; entry < ColorCount; ++entry) {
        if (uses[entry] == 0) free.push_back(entry);
    }
    while (static_cast<int>(free.size()) < needed) {
        int keep = -1;
        int drop = -1;
        int nearest = 0;
        for (int a = 0; a < ColorCount; ++a) {
            for (int b = a + 1; b < ColorCount; ++b) {
                const int d = distance(canvas.colours[a], canvas.colours[b]);
                if (keep < 0 || d < nearest) {
                    nearest = d;
                    keep = uses[a] >= uses[b] ? a : b;
                    drop = keep == a ? b : a;
                }
            }
        }
        for (std::uint8_t& pixel : canvas.pixels) {
            if (pixel == drop) pixel = static_cast<std::uint8_t>(keep);
        }
        uses[keep] += uses[drop];
        uses[drop] = 0;
        free.push_back(drop);
    }
    return free;
}

// Every other pixel of the spans, as a checkerboard whose phase is the whole image's, in entry,
// which gets the colour farthest from those it covers. Returns that colour.
Rgb drawStipple(Canvas& canvas, const std::vector<Span>& spans, const Marks& marks, std::uint8_t entry) {
    EntrySet under;
    for (const Span& span : spans) canvas.addEntriesUnder(span, under);
    const Rgb colour = farthestCorner(under, canvas.colours, std::nullopt);
    canvas.colours[entry] = colour;
    for (const Span& span : spans) {
        for (int y = span.top; y < span.bottom; ++y) {
            for (int x = span.left; x < span.right; ++x) {
                if ((x + marks.originX + y + marks.originY) % 2 == 0) canvas.at(x, y) = entry;
            }
        }
    }
    return colour;
}

// The frame round the framed rectangle in entry, which gets the colour farthest from those round
// and inside it and from the stipple's. Returns that colour.
Rgb drawFrame(Canvas& canvas, const Marks& marks, std::optional<Rgb> stippleColour, std::uint8_t entry) {
    const MarkRect& inner = *marks.framed;
    EntrySet under;
    canvas.addEntriesUnder(clip(inner.left - marks.frameWidth, inner.top - marks.frameHeight,
                                inner.width + 2 * marks.frameWidth, inner.height + 2 * marks.frameHeight,
                                canvas.width, canvas.height),
                           under);
    const Rgb colour = farthestCorner(under, canvas.colours, stippleColour);
    canvas.colours[entry] = colour;
    forEachFramePixel(marks, canvas.width, canvas.height, [&](int x, int y) { canvas.at(x, y) = entry; });
    return colour;
}

}  // namespace

FrameSize frameSizeFor(const PictureBox& box, int pictureWidth, int pictureHeight, bool image) {
    const long unitX = image ? 2 : box.pixelWidth / std::max(1, box.columns);
    const long unitY = image ? 2 : box.pixelHeight / std::max(1, box.rows) / 2;
    auto side = [](long unit, long pictureSide, long boxSide) {
        // Rounds up, and to at least 1, so a side never vanishes. With cells of 10 x 20 in a box
        // of 800 x 600, a 320 x 200 picture gets 10 * 320 / 800 = 4 across, and 10 * 200 / 600 =
        // 3.3, so 4, down.
        return static_cast<int>(std::max(1L, (unit * pictureSide + boxSide - 1) / std::max(1L, boxSide)));
    };
    return {side(unitX, pictureWidth, box.pixelWidth), side(unitY, pictureHeight, box.pixelHeight)};
}

Picture MarkedPicture::mark(const Picture& picture, const Marks& marks) {
    std::array<long, ColorCount> uses = copyPixels(picture, pixels_);
    colours_ = *picture.colours;
    Canvas canvas{pixels_, colours_, picture.width, picture.height};
    const std::vector<Span> stippled = stippledSpans(marks, picture.width, picture.height);
    const bool framed = marks.framed.has_value();
    std::vector<int> free = freeEntries(canvas, uses, (framed ? 1 : 0) + (stippled.empty() ? 0 : 1));
    std::optional<Rgb> stippleColour;
    if (!stippled.empty()) {
        stippleColour = drawStipple(canvas, stippled, marks, static_cast<std::uint8_t>(free.back()));
        free.pop_back();
        stippleColour_ = *stippleColour;
    }
    if (framed) frameColour_ = drawFrame(canvas, marks, stippleColour, static_cast<std::uint8_t>(free.back()));
    return {pixels_.data(), picture.width, picture.height, picture.width, &colours_};
}

}  // namespace s2draw
