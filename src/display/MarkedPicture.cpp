/*
 * Copies a picture's indices and colours and paints the marks into the copy, so the caller's
 * picture stays unchanged. The order in mark matters: it counts how often each entry occurs, finds
 * entries for the marks, paints the stipple and then the frame. The frame therefore lies on top,
 * and its colour is chosen with the stipple already in place. Rectangles are cut to the picture
 * before they are painted, so marks may reach past its edges.
 */
#include "display/MarkedPicture.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace s2draw {

namespace {

// White and black first: against most pictures one of them stands out the most.
constexpr Rgb Corners[] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 255}, {255, 255, 0},
                            {0, 255, 255},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255}};

using EntrySet = std::bitset<PaletteSize>;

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
        // Starts at the largest possible distance, so with no colours given all corners tie and
        // the first, white, wins.
        int nearest = also ? distance(corner, *also) : 3 * 255 * 255;
        for (int entry = 0; entry < PaletteSize; ++entry) {
            if (entries[entry]) nearest = std::min(nearest, distance(corner, colours[entry]));
        }
        // Strictly greater, so a tie goes to the earlier corner. Over the grey (128, 128, 128),
        // black wins with 49152 against 48387 for white.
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
    const int width = picture.width;
    const int height = picture.height;
    pixels_.resize(static_cast<std::size_t>(width) * height);
    std::array<long, PaletteSize> uses{};
    // Goes row by row because the source's stride may exceed its width. The copy is packed, which
    // is why the picture returned has its width as its stride.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = picture.row(y);
        std::copy(row, row + width, pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width);
        for (int x = 0; x < width; ++x) ++uses[row[x]];
    }
    colours_ = *picture.colours;
    auto at = [&](int x, int y) -> std::uint8_t& { return pixels_[static_cast<std::size_t>(y) * width + x]; };

    std::vector<Span> stippled;
    for (const MarkRect& rect : marks.stippled) {
        const Span span = clip(rect.left, rect.top, rect.width, rect.height, width, height);
        if (!span.empty()) stippled.push_back(span);
    }
    const bool framed = marks.framed.has_value();
    // The stippled rectangles count once however many there are, since they share one entry, and
    // not at all when every one was cut away.
    const int needed = (framed ? 1 : 0) + (stippled.empty() ? 0 : 1);

    std::vector<int> free;
    for (int entry = 0; entry < PaletteSize; ++entry) {
        if (uses[entry] == 0) free.push_back(entry);
    }
    while (static_cast<int>(free.size()) < needed) {
        // The nearest two colours in use share the entry of the one with more pixels.
        int keep = -1;
        int drop = -1;
        int nearest = 0;
        for (int a = 0; a < PaletteSize; ++a) {
            for (int b = a + 1; b < PaletteSize; ++b) {
                const int d = distance(colours_[a], colours_[b]);
                if (keep < 0 || d < nearest) {
                    nearest = d;
                    keep = uses[a] >= uses[b] ? a : b;
                    drop = keep == a ? b : a;
                }
            }
        }
        for (std::uint8_t& pixel : pixels_) {
            if (pixel == drop) pixel = static_cast<std::uint8_t>(keep);
        }
        uses[keep] += uses[drop];
        uses[drop] = 0;
        free.push_back(drop);
    }

    std::optional<Rgb> stippleColour;
    if (!stippled.empty()) {
        // Collects the colours under all the rectangles before painting any, so that one colour
        // suits them all and the stipple does not count against itself.
        EntrySet under;
        for (const Span& span : stippled) {
            for (int y = span.top; y < span.bottom; ++y) {
                for (int x = span.left; x < span.right; ++x) under.set(at(x, y));
            }
        }
        stippleColour = farthestCorner(under, colours_, std::nullopt);
        // No pixel holds this entry, so giving it a new colour alters nothing already in the
        // picture. Free entries were listed in ascending order: if 248 to 255 are unused, the
        // stipple takes 255.
        const auto entry = static_cast<std::uint8_t>(free.back());
        free.pop_back();
        colours_[entry] = *stippleColour;
        stippleColour_ = *stippleColour;
        for (const Span& span : stippled) {
            for (int y = span.top; y < span.bottom; ++y) {
                for (int x = span.left; x < span.right; ++x) {
                    // Adding the origin ties the pattern to the whole image. With origin 0,0 pixel
                    // (3, 1) is painted; once originX is 1 the same image pixel is (2, 1), and its
                    // sum is still 4.
                    if ((x + marks.originX + y + marks.originY) % 2 == 0) at(x, y) = entry;
                }
            }
        }
    }
    if (framed) {
        const MarkRect& inner = *marks.framed;
        EntrySet under;
        // Takes in the framed rectangle as well as the ring round it, because the frame has to
        // stand out from both.
        const Span round = clip(inner.left - marks.frameWidth, inner.top - marks.frameHeight,
                                inner.width + 2 * marks.frameWidth, inner.height + 2 * marks.frameHeight, width,
                                height);
        for (int y = round.top; y < round.bottom; ++y) {
            for (int x = round.left; x < round.right; ++x) under.set(at(x, y));
        }
        // The stipple's colour counts even where it lies away from the frame. Over plain black
        // with a white stipple, white and black score 0, the other six corners tie at 65025, and
        // magenta wins as the first of them.
        frameColour_ = farthestCorner(under, colours_, stippleColour);
        const auto entry = static_cast<std::uint8_t>(free.back());
        colours_[entry] = frameColour_;
        forEachFramePixel(marks, width, height, [&](int x, int y) { at(x, y) = entry; });
    }
    return {pixels_.data(), width, height, width, &colours_};
}

}  // namespace s2draw
