// s2dgen: makes screen files of our own, for the demo, the tests and the benchmarks.
//
//   s2dgen -o OUT [-f DESCRIPTION]... [-e LINE]...   build from description lines
//   s2dgen -o OUT --random SEED [--spread BYTES] [--run BYTES]
//                                  random content, patterns over BYTES (2 MB), in runs of
//                                  BYTES equal bytes (1)
//
// A description is read line by line ("-f -" reads standard input; each -e is one more line).
// Numbers are decimal or 0x hexadecimal; a line starting with '#' is a comment. Lines:
//
//   map-field N | pattern-field N | color-field N   the header fields (wherever they stand)
//   color I R G B                  colour I from 5-bit components (bit 15 clear)
//   color I WORD                   colour I as a whole word (bit 15 kept)
//   ramp FIRST LAST R0 G0 B0 R1 G1 B1   colours FIRST ... LAST evenly from one colour to the other
//   symbol C I                     the character C stands for colour index I in pictures
//   pattern W                      the pattern of map word W, as the next 8 lines of 8 symbols
//   pattern W solid I | pattern W rows I0 ... I7 | pattern W columns I0 ... I7
//   solid-run W I COUNT            COUNT solid patterns: word W + 2k has colour I + k
//   fill TX TY WIDTH HEIGHT WORD   a rectangle of map words
//   tiles TX TY WORD ...           map words from tile (TX, TY) to the right
//   tile-run TX TY WORD COUNT STEP COUNT map words WORD, WORD + STEP, ... to the right
//   glyph C WORD                   text character C (or the word "space") is drawn by map word WORD
//   text TX TY "TEXT"              the glyphs' words from tile (TX, TY) to the right
//   bytes OFFSET B ...             raw bytes at a 0-based file offset
//
// A pattern of word W takes the 64 bytes from 32 W on, so an odd word shows the lower half of
// the pattern before it and the upper half of the one after it.
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator/ScreenFileBuilder.h"

using namespace s2draw;

namespace {

struct DescriptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Line {
    std::string where;  // "FILE:N", for messages
    std::string text;
};

std::uint32_t number(const std::string& token, std::uint32_t limit, const char* what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
        value = std::stoul(hex ? token.substr(2) : token, &used, hex ? 16 : 10);
        if (hex) used += 2;
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != token.size() || token.find_first_of("+-") != std::string::npos) {
        throw DescriptionError(std::string(what) + " is no number: " + token);
    }
    if (value > limit) {
        throw DescriptionError(std::string(what) + " " + token + " is over " + std::to_string(limit));
    }
    return static_cast<std::uint32_t>(value);
}

// Whitespace-separated tokens; a double-quoted token may hold blanks.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) throw DescriptionError("a quote is not closed");
            out.push_back(text.substr(i, close + 1 - i));
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            out.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

class Description {
public:
    explicit Description(std::vector<Line> lines) : lines_(std::move(lines)) {}

    ScreenFileBuilder build() {
        ScreenLayout layout;
        forEachCommand([&](const std::vector<std::string>& args) {
            if (args[0] == "map-field") layout.mapField = static_cast<std::uint16_t>(arg(args, 1, 0xFFFF, "map field"));
            if (args[0] == "pattern-field") layout.patternField = static_cast<std::uint16_t>(arg(args, 1, 0xFFFF, "pattern field"));
            if (args[0] == "color-field") layout.colorField = arg(args, 1, 0xFFFFFF, "colour field");
        });
        ScreenFileBuilder builder(layout);
        builder_ = &builder;
        forEachCommand([&](const std::vector<std::string>& args) { apply(args); });
        builder_ = nullptr;
        return builder;
    }

private:
    // Runs action on every command line; picture lines after "pattern W" are taken by apply.
    template <typename Action>
    void forEachCommand(Action action) {
        for (next_ = 0; next_ < lines_.size();) {
            const Line& line = lines_[next_++];
            try {
                const std::vector<std::string> args = tokens(line.text);
                if (args.empty() || args[0][0] == '#') continue;
                action(args);
                if (args[0] == "pattern" && args.size() == 2) next_ += CellSize;
            } catch (const DescriptionError& error) {
                throw DescriptionError(line.where + ": " + error.what());
            }
        }
    }

    static std::uint32_t arg(const std::vector<std::string>& args, std::size_t i, std::uint32_t limit,
                             const char* what) {
        if (i >= args.size()) throw DescriptionError(args[0] + ": the " + what + " is missing");
        return number(args[i], limit, what);
    }

    static void expectCount(const std::vector<std::string>& args, std::size_t count) {
        if (args.size() != count) {
            throw DescriptionError(args[0] + " takes " + std::to_string(count - 1) + " values, not " +
                                   std::to_string(args.size() - 1));
        }
    }

    static std::uint8_t index(const std::vector<std::string>& args, std::size_t i) {
        return static_cast<std::uint8_t>(arg(args, i, 255, "colour index"));
    }
    static MapEntry word(const std::vector<std::string>& args, std::size_t i) {
        return static_cast<MapEntry>(arg(args, i, 0xFFFF, "map word"));
    }
    static int tile(const std::vector<std::string>& args, std::size_t i) {
        return static_cast<int>(arg(args, i, MapTiles - 1, "tile"));
    }

    static char symbolOf(const std::string& token) {
        if (token.size() != 1) throw DescriptionError("a symbol is one character: " + token);
        return token[0];
    }

    void apply(const std::vector<std::string>& args) {
        const std::string& name = args[0];
        if (name == "map-field" || name == "pattern-field" || name == "color-field") {
            expectCount(args, 2);
        } else if (name == "color") {
            applyColor(args);
        } else if (name == "ramp") {
            applyRamp(args);
        } else if (name == "symbol") {
            expectCount(args, 3);
            symbols_[symbolOf(args[1])] = index(args, 2);
        } else if (name == "pattern") {
            applyPattern(args);
        } else if (name == "solid-run") {
            expectCount(args, 4);
            const std::uint32_t count = arg(args, 3, 256, "count");
            for (std::uint32_t k = 0; k < count; ++k) {
                TilePattern solid;
                solid.fill(static_cast<std::uint8_t>(index(args, 2) + k));
                builder_->setPattern(static_cast<MapEntry>(word(args, 1) + 2 * k), solid);
            }
        } else if (name == "fill") {
            expectCount(args, 6);
            const int x = tile(args, 1), y = tile(args, 2);
            const int width = static_cast<int>(arg(args, 3, MapTiles - x, "width"));
            const int height = static_cast<int>(arg(args, 4, MapTiles - y, "height"));
            for (int ty = y; ty < y + height; ++ty) {
                for (int tx = x; tx < x + width; ++tx) builder_->setMapEntry(tx, ty, word(args, 5));
            }
        } else if (name == "tiles") {
            std::vector<MapEntry> words;
            for (std::size_t i = 3; i < args.size(); ++i) words.push_back(word(args, i));
            placeRow(tile(args, 1), tile(args, 2), words);
        } else if (name == "tile-run") {
            expectCount(args, 6);
            std::vector<MapEntry> words;
            const std::uint32_t count = arg(args, 4, MapTiles, "count");
            for (std::uint32_t k = 0; k < count; ++k) {
                words.push_back(static_cast<MapEntry>(word(args, 3) + k * arg(args, 5, 0xFFFF, "step")));
            }
            placeRow(tile(args, 1), tile(args, 2), words);
        } else if (name == "glyph") {
            expectCount(args, 3);
            glyphs_[args[1] == "space" ? ' ' : symbolOf(args[1])] = word(args, 2);
        } else if (name == "text") {
            applyText(args);
        } else if (name == "bytes") {
            Bytes bytes;
            for (std::size_t i = 2; i < args.size(); ++i) bytes += static_cast<char>(arg(args, i, 255, "byte"));
            builder_->place(arg(args, 1, 1u << 24, "offset"), bytes);
        } else {
            throw DescriptionError("unknown line: " + name);
        }
    }

    void applyColor(const std::vector<std::string>& args) {
        if (args.size() == 3) {
            builder_->setColor(index(args, 1), static_cast<ColorWord>(arg(args, 2, 0xFFFF, "colour word")));
            return;
        }
        expectCount(args, 5);
        builder_->setColor(index(args, 1), colorWord(arg(args, 2, 31, "red"), arg(args, 3, 31, "green"),
                                                     arg(args, 4, 31, "blue")));
    }

    static ColorWord colorWord(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        return static_cast<ColorWord>(red | (green << 5) | (blue << 10));
    }

    void applyRamp(const std::vector<std::string>& args) {
        expectCount(args, 9);
        const std::uint32_t first = index(args, 1), last = index(args, 2);
        if (last < first) throw DescriptionError("ramp: the last colour comes before the first");
        const std::uint32_t steps = last - first;
        auto between = [&](std::size_t from, std::uint32_t k, const char* what) {
            const std::uint32_t a = arg(args, from, 31, what), b = arg(args, from + 3, 31, what);
            if (steps == 0) return a;
            return (a * (steps - k) + b * k + steps / 2) / steps;
        };
        for (std::uint32_t k = 0; k <= steps; ++k) {
            builder_->setColor(static_cast<std::uint8_t>(first + k),
                               colorWord(between(3, k, "red"), between(4, k, "green"), between(5, k, "blue")));
        }
    }

    void applyPattern(const std::vector<std::string>& args) {
        TilePattern pattern{};
        if (args.size() == 2) {
            for (std::size_t row = 0; row < CellSize; ++row) {
                const std::size_t at = next_ + row;
                if (at >= lines_.size()) throw DescriptionError("pattern: its picture ends early");
                std::string picture = lines_[at].text;
                while (!picture.empty() && std::isspace(static_cast<unsigned char>(picture.back()))) picture.pop_back();
                if (picture.size() != CellSize) {
                    throw DescriptionError("pattern: picture row " + std::to_string(row + 1) + " is not 8 symbols");
                }
                for (std::size_t column = 0; column < CellSize; ++column) {
                    const auto found = symbols_.find(picture[column]);
                    if (found == symbols_.end()) {
                        throw DescriptionError(std::string("pattern: no symbol ") + picture[column]);
                    }
                    pattern[row * CellSize + column] = found->second;
                }
            }
        } else if (args.size() == 4 && args[2] == "solid") {
            pattern.fill(index(args, 3));
        } else if (args.size() == 11 && (args[2] == "rows" || args[2] == "columns")) {
            for (std::size_t row = 0; row < CellSize; ++row) {
                for (std::size_t column = 0; column < CellSize; ++column) {
                    pattern[row * CellSize + column] = index(args, 3 + (args[2] == "rows" ? row : column));
                }
            }
        } else {
            throw DescriptionError("pattern takes a word and then nothing, solid I, rows or columns");
        }
        builder_->setPattern(word(args, 1), pattern);
    }

    void applyText(const std::vector<std::string>& args) {
        expectCount(args, 4);
        const std::string& quoted = args[3];
        if (quoted.size() < 2 || quoted.front() != '"') throw DescriptionError("text: the text is not quoted");
        std::vector<MapEntry> words;
        for (const char c : quoted.substr(1, quoted.size() - 2)) {
            const auto found = glyphs_.find(c);
            if (found == glyphs_.end()) throw DescriptionError(std::string("text: no glyph for ") + c);
            words.push_back(found->second);
        }
        placeRow(tile(args, 1), tile(args, 2), words);
    }

    void placeRow(int x, int y, const std::vector<MapEntry>& words) {
        if (x + static_cast<int>(words.size()) > MapTiles) throw DescriptionError("the row runs past the map's edge");
        for (std::size_t k = 0; k < words.size(); ++k) builder_->setMapEntry(x + static_cast<int>(k), y, words[k]);
    }

    std::vector<Line> lines_;
    std::size_t next_ = 0;
    ScreenFileBuilder* builder_ = nullptr;
    std::map<char, std::uint8_t> symbols_;
    std::map<char, MapEntry> glyphs_;
};

void readLines(std::istream& in, const std::string& name, std::vector<Line>& lines) {
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) lines.push_back({name + ":" + std::to_string(n), text});
}

int usage() {
    std::cerr << "usage: s2dgen -o OUT [-f DESCRIPTION]... [-e LINE]...\n"
                 "       s2dgen -o OUT --random SEED [--spread BYTES] [--run BYTES]\n";
    return 2;
}

int run(int argc, char** argv) {
    std::string output;
    std::vector<Line> lines;
    bool random = false;
    std::uint32_t seed = 0;
    std::uint32_t spread = 1u << 21;
    std::uint32_t run = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (option == "-o") {
            output = value;
        } else if (option == "-e") {
            lines.push_back({"-e " + std::to_string(lines.size() + 1), value});
        } else if (option == "-f" && value == "-") {
            readLines(std::cin, "stdin", lines);
        } else if (option == "-f") {
            std::ifstream in(value);
            if (!in) throw DescriptionError("cannot read " + value);
            readLines(in, value, lines);
        } else if (option == "--random") {
            random = true;
            seed = number(value, 0xFFFFFFFFu, "seed");
        } else if (option == "--spread") {
            spread = number(value, 1u << 22, "spread");
        } else if (option == "--run") {
            run = number(value, 1u << 22, "run");
        } else {
            return usage();
        }
    }
    if (output.empty() || (random && !lines.empty())) return usage();

    const ScreenFileBuilder builder = random ? randomScreenFile(seed, spread, run) : Description(std::move(lines)).build();
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(builder.bytes().data(), static_cast<std::streamsize>(builder.bytes().size()));
    out.close();
    if (!out) throw DescriptionError("cannot write " + output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "s2dgen: " << error.what() << "\n";
        return 1;
    }
}
