// Any bytes as the files that the tile tools read back: a palette file, a map CSV and a table file
// with a text written through it. No crash; what a reading accepts is whole and writes back to the
// same values (a palette in the kind it was read as, the map as CSV); a text's words each come
// from an entry, and a character is told missing only once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

#include "codecs/MapCsv.h"
#include "codecs/PaletteFile.h"
#include "codecs/TextTable.h"

namespace {

void checkPalette(std::span<const std::uint8_t> file) {
    const s2draw::PaletteReading reading = s2draw::readPaletteFile(file);
    if (reading.problem) return;
    if (!reading.format || reading.colors.empty() || reading.colors.size() > 256) std::abort();
    const auto again = s2draw::readPaletteFile(s2draw::writePaletteFile(reading.colors, *reading.format));
    if (again.problem || again.colors != reading.colors) std::abort();
}

void checkMap(std::string_view text) {
    const s2draw::MapCsvReading reading = s2draw::readMapCsv(text);
    if (!reading.problems.empty()) return;
    const auto again = s2draw::readMapCsv(s2draw::writeMapCsv(reading.words));
    if (!again.problems.empty() || again.words != reading.words) std::abort();
}

// The table is the text up to the first NUL, the text to write what follows it.
void checkText(std::string_view bytes) {
    const std::size_t split = bytes.find('\0');
    const auto reading = s2draw::readTextTable(bytes.substr(0, split));
    const std::string_view text = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    const s2draw::TextEncoding encoding = s2draw::encodeText(reading.table, text);
    std::set<s2draw::MapEntry> words;
    for (const auto& [characters, word] : reading.table.words) words.insert(word);
    for (const s2draw::MapEntry word : encoding.words) {
        if (!words.contains(word)) std::abort();
    }
    std::set<std::string> missing;
    for (const auto& m : encoding.missing) {
        if (!missing.insert(m.character).second || s2draw::utf8CharacterLength(m.character) != m.character.size()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkPalette(bytes);
    checkMap(text);
    checkText(text);
    return 0;
}
