/*
 * Feeds keys to an AnswerLine and compares its text, cursor, insert flag and reported KeyEffect
 * with tables of expected results. The tables start a fresh line for each row, so no state passes
 * between rows, while the two limit tests keep one line through a whole sequence of keys, where
 * order matters. Control bytes go in as character keys and arrow or editing keys as named keys,
 * and both are held to the same editing rules.
 */
#include "console/AnswerLine.h"

#include <gtest/gtest.h>
#include <vector>

namespace s2draw::test {

namespace {

// Returns the effect of the last key, or Ignored for empty text, so a refusal earlier in the text
// goes unseen here. The cast keeps bytes from 128 up from turning negative where char is signed.
KeyEffect typeAll(AnswerLine& line, ByteView keys) {
    KeyEffect effect = KeyEffect::Ignored;
    for (char c : keys) effect = line.apply(Key::character(static_cast<unsigned char>(c)));
    return effect;
}

// Both strings end at their first zero byte, so a row cannot hold byte 0; the effect table below
// passes that one as a Key instead.
struct ControlCase {
    const char* name;
    const char* keys;  // control characters stand for their editing keys
    const char* line;
    std::size_t cursor;
    bool insert;
};

// ^] Left, ^\ Right, ^K Home, ^N End, ^B ^F word moves, ^E delete to end, ^[ ^U clear,
// ^J insert off, ^H Backspace, ^I Tab, ^R Ins.
TEST(AnswerLine, EditsWithControlCharacters) {
    // Some literals are split because a hex escape takes in all hex digits after it: "\x12c" would
    // be one escape, not Ins and a 'c'. Tab stops lie 8 bytes apart from the start of the answer.
    // In "abcdefghij", Home and Right put the cursor at 1, and Tab then blanks bytes 1 to 7 and
    // stops at 8, leaving "a       ij". A word move lands on the first byte of a word: in "one
    // ..two" one move left from 10 gives 7, the next gives 0. Left, End, Esc and ^J end insert
    // mode; Backspace and Tab keep it.
    const ControlCase cases[] = {
        {"typing", "abc", "abc", 3, false},
        {"overwrite", "abc\x0b" "X", "Xbc", 1, false},
        {"insert", "abc\x0b\x12" "X", "Xabc", 1, true},
        {"insert at end", "ab\x12" "c", "abc", 3, true},
        {"left", "abc\x1d\x1d", "abc", 1, false},
        {"left at start", "\x1d\x1d", "", 0, false},
        {"left ends insert", "abc\x12\x1d", "abc", 2, false},
        {"right inside", "abc\x0b\x1c", "abc", 1, false},
        {"right at end adds a blank", "ab\x1c\x1c", "ab  ", 4, false},
        {"home", "abc\x0b", "abc", 0, false},
        {"end", "abc\x0b\x0e", "abc", 3, false},
        {"end ends insert", "abc\x12\x0e", "abc", 3, false},
        {"word left from end", "one two\x02", "one two", 4, false},
        {"word left inside a word", "one two\x1d\x02", "one two", 4, false},
        {"word left over separators", "one  ..two\x02\x02", "one  ..two", 0, false},
        {"word left at start", "\x02", "", 0, false},
        {"word right", "one  two\x0b\x06", "one  two", 5, false},
        {"word right from a separator", "a. b\x0b\x1c\x06", "a. b", 3, false},
        {"word right to the end", "one..\x0b\x06", "one..", 5, false},
        {"word right in last word", "one two\x0b\x06\x06", "one two", 7, false},
        {"word bytes are letters and digits", "a_b9\x02", "a_b9", 2, false},
        {"delete to end", "abcdef\x0b\x1c\x1c\x05", "ab", 2, false},
        {"delete to end ends insert", "abc\x12\x1d\x05", "ab", 2, false},
        {"esc clears", "abc\x12\x1b", "", 0, false},
        {"ctrl+u clears", "abc\x15" "d", "d", 1, false},
        {"ctrl+j only ends insert", "abc\x12\x0a", "abc", 3, false},
        {"backspace", "abc\x08", "ab", 2, false},
        {"backspace inside", "abc\x1d\x08", "ac", 1, false},
        {"backspace keeps insert", "abc\x12\x08", "ab", 2, true},
        {"backspace at start deletes first byte", "abc\x0b\x08", "bc", 0, false},
        {"backspace on empty line", "\x08", "", 0, false},
        {"tab from start", "\x09", "        ", 8, false},
        {"tab counts from the answer's start", "abc\x09" "d", "abc     d", 9, false},
        {"tab at a stop", "abcdefgh\x09", "abcdefgh        ", 16, false},
        {"tab overwrites", "abcdefghij\x0b\x1c\x09", "a       ij", 8, false},
        {"tab inserts", "ab\x0b\x12\x09", "        ab", 8, true},
        {"ins twice", "\x12\x12", "", 0, false},
        {"typed control codes", "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a",
         "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 11, false},
        {"byte 127 is typed", "a\x7f", "a\x7f", 2, false},
        {"refused and ignored change nothing", "ab\x07\x0c\x1e\x1f\x14", "ab", 2, false},
    };
    for (const auto& c : cases) {
        // A new line per row starts empty, with the cursor at 0 and insert off, which is what the
        // rows for an empty line rely on.
        AnswerLine line;
        typeAll(line, c.keys);
        EXPECT_EQ(line.bytes(), ByteView(c.line)) << c.name;
        // The text alone would not show a wrong move: Left and Home both leave "abc" as it was and
        // differ in the cursor, 2 against 0.
        EXPECT_EQ(line.cursor(), c.cursor) << c.name;
        EXPECT_EQ(line.insertMode(), c.insert) << c.name;
    }
}

TEST(AnswerLine, ReportsEachKeysEffect) {
    // The effect tells the caller what became of the key, apart from what the line now holds.
    struct Case {
        Key key;
        KeyEffect effect;
    };
    using namespace Modifier;
    // Modifiers can change the outcome for one byte: 13 is Enter, but with Ctrl it is an edit, and
    // a Tab with Shift is refused. Function keys are ignored alone and refused with Shift, Ctrl or
    // Alt in the rows here. Left counts as Edited although it moves the cursor and leaves the text
    // alone, so Edited does not mean that the bytes changed.
    const Case cases[] = {
        {Key::character(13), KeyEffect::Enter},
        {Key::character(3), KeyEffect::Break},
        {Key::character(7), KeyEffect::Refused},
        {Key::character(12), KeyEffect::Refused},
        {Key::character(30), KeyEffect::Refused},
        {Key::character(31), KeyEffect::Refused},
        {Key::character(0), KeyEffect::Refused},  // Ctrl+2 at a keyboard
        {Key::character(20), KeyEffect::Ignored},
        {Key::named(KeyName::Up), KeyEffect::Refused},
        {Key::named(KeyName::Down), KeyEffect::Refused},
        {Key::named(KeyName::PageUp), KeyEffect::Refused},
        {Key::named(KeyName::PageDown), KeyEffect::Refused},
        {Key::named(KeyName::PageUp, Ctrl), KeyEffect::Refused},
        {Key::named(KeyName::PageDown, Ctrl), KeyEffect::Refused},
        {Key::named(KeyName::Home, Ctrl), KeyEffect::Refused},
        {Key::character(9, Shift), KeyEffect::Refused},
        {Key::character('2', Ctrl), KeyEffect::Refused},
        {Key::character('x', Alt), KeyEffect::Refused},
        {Key::character('7', Alt), KeyEffect::Refused},
        {Key::character('-', Alt), KeyEffect::Refused},
        {Key::character('=', Alt), KeyEffect::Refused},
        {Key::character(',', Alt), KeyEffect::Ignored},
        {Key::functionKey(1), KeyEffect::Ignored},
        {Key::functionKey(12), KeyEffect::Ignored},
        {Key::functionKey(1, Shift), KeyEffect::Refused},
        {Key::functionKey(5, Ctrl), KeyEffect::Refused},
        {Key::functionKey(12, Alt), KeyEffect::Refused},
        {Key::named(KeyName::Up, Alt), KeyEffect::Ignored},
        {Key::named(KeyName::Delete, Ctrl), KeyEffect::Ignored},
        {Key::named(KeyName::Other), KeyEffect::Ignored},
        {Key::named(KeyName::Left), KeyEffect::Edited},
        {Key::character(13, Ctrl), KeyEffect::Edited},  // Ctrl+Enter: insert off, nothing else
    };
    for (const auto& c : cases) {
        AnswerLine line;
        // Two typed bytes leave the cursor at 2, so Left has room to move and a key that wrongly
        // changed the text would show.
        typeAll(line, "ab");
        EXPECT_EQ(line.apply(c.key), c.effect)
            << "key " << static_cast<int>(c.key.name) << " byte " << int(c.key.byte) << " F"
            << c.key.function << " mods " << c.key.modifiers;
        // Enter and Break must leave the text too, so the answer can still be read after the key
        // that finished it. Edited rows are left out because an edit may change the bytes.
        if (c.effect != KeyEffect::Edited) {
            EXPECT_EQ(line.bytes(), "ab");
        }
    }
}

// Runs named keys against the results their control bytes give above. Ctrl+Backspace differs from
// plain Backspace: it types byte 127.
TEST(AnswerLine, NamedKeysActLikeTheirControlCharacters) {
    using namespace Modifier;
    struct Case {
        std::vector<Key> keys;
        const char* line;
        std::size_t cursor;
        bool insert;
    };
    // Builds the typed part of a row as keys, so that it can be joined with named keys, which have
    // no byte in a string.
    const auto chars = [](ByteView text) {
        std::vector<Key> keys;
        for (char c : text) keys.push_back(Key::character(static_cast<unsigned char>(c)));
        return keys;
    };
    // Takes both lists by value, so the first can be extended and returned without touching the
    // caller's.
    const auto join = [](std::vector<Key> a, std::vector<Key> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // In "ab cd" the second word starts at 3, so Ctrl+Left from the end and Ctrl+Right from the
    // start both give 3. Ctrl+End after Home deletes from 0 and so empties the line. Delete at the
    // end of "abc" changes nothing, whereas Backspace there takes the 'c'.
    const Case cases[] = {
        {join(chars("abc"), {Key::named(KeyName::Left), Key::named(KeyName::Insert)}), "abc", 2, true},
        {join(chars("ab"), {Key::named(KeyName::Right)}), "ab ", 3, false},
        {join(chars("abc"), {Key::named(KeyName::Home), Key::named(KeyName::Delete)}), "bc", 0, false},
        {join(chars("abc"), {Key::named(KeyName::Delete)}), "abc", 3, false},
        {join(chars("abc"), {Key::named(KeyName::Home), Key::named(KeyName::End)}), "abc", 3, false},
        {join(chars("ab cd"), {Key::named(KeyName::Left, Ctrl)}), "ab cd", 3, false},
        {join(chars("ab cd"), {Key::named(KeyName::Home), Key::named(KeyName::Right, Ctrl)}), "ab cd", 3, false},
        {join(chars("ab cd"), {Key::named(KeyName::Home), Key::named(KeyName::End, Ctrl)}), "", 0, false},
        {join(chars("abc"), {Key::named(KeyName::Backspace)}), "ab", 2, false},
        {join(chars("a"), {Key::named(KeyName::Backspace, Ctrl)}), "a\x7f", 2, false},
        {join(chars("abc"), {Key::character(27)}), "", 0, false},
        {join(chars("ab"), {Key::named(KeyName::Left, Shift)}), "ab", 1, false},
    };
    // The rows have no names, so a failure reports the row's index, counted from 0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        AnswerLine line;
        for (const Key& key : cases[i].keys) line.apply(key);
        EXPECT_EQ(line.bytes(), ByteView(cases[i].line)) << "case " << i;
        EXPECT_EQ(line.cursor(), cases[i].cursor) << "case " << i;
        EXPECT_EQ(line.insertMode(), cases[i].insert) << "case " << i;
    }
}

TEST(AnswerLine, HoldsAtMost255Bytes) {
    AnswerLine line;
    // The effect checked is that of the 255th byte, the last one that fits.
    EXPECT_EQ(typeAll(line, Bytes(255, 'x')), KeyEffect::Edited);
    // An own copy, so the later comparison does not depend on the line it is checking.
    const Bytes full(line.bytes());

    // With the cursor at 255, typing, Right and Tab would all lengthen the line: Right appends a
    // blank and Tab needs one blank to reach 256.
    EXPECT_EQ(line.apply(Key::character('y')), KeyEffect::Refused);
    EXPECT_EQ(line.apply(Key::character(28)), KeyEffect::Refused);  // Right at the end
    EXPECT_EQ(line.apply(Key::character(9)), KeyEffect::Refused);
    // Home and then Ins: inserting at 0 would push the last byte to position 256, so the limit has
    // to hold away from the end as well.
    line.apply(Key::character(11));
    line.apply(Key::character(18));
    EXPECT_EQ(line.apply(Key::character('y')), KeyEffect::Refused);  // insert anywhere
    EXPECT_EQ(line.bytes(), full);
    EXPECT_EQ(line.cursor(), 0u);

    // A second Ins turns insert off again, so the next byte replaces the one at 0 and the length
    // stays 255.
    line.apply(Key::character(18));
    EXPECT_EQ(line.apply(Key::character('y')), KeyEffect::Edited);  // overwrite does not grow it
    // A full line must still accept Enter, or the answer could not be finished.
    EXPECT_EQ(line.apply(Key::character(13)), KeyEffect::Enter);
    EXPECT_EQ(line.bytes().size(), 255u);
}

TEST(AnswerLine, RefusesATabThatWouldPassTheLimit) {
    AnswerLine line;
    typeAll(line, Bytes(250, 'x'));
    // 250 is 2 past the stop at 248, so the next stop is 256. The Tab is refused as a whole; it
    // does not fill the 5 bytes that are left.
    EXPECT_EQ(line.apply(Key::character(9)), KeyEffect::Refused);  // 6 blanks would make 256
    EXPECT_EQ(line.bytes().size(), 250u);
    // From Home the same key blanks bytes 0 to 7 in place, giving 8 blanks and the remaining 242
    // of the 250 bytes.
    line.apply(Key::character(11));
    EXPECT_EQ(line.apply(Key::character(9)), KeyEffect::Edited);  // overwriting: no growth
    EXPECT_EQ(line.bytes(), Bytes(8, ' ') + Bytes(242, 'x'));
}

}  // namespace

}  // namespace s2draw::test
