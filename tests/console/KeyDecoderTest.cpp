/*
 * Checks the step from raw terminal bytes to keys. decodeKey looks at the front of a buffer and
 * reports either that it needs more bytes or a key with the number of bytes it used; its second
 * argument says that no more bytes are coming, which settles unfinished input. The first three
 * tests call it directly with complete, cut-off and broken sequences. The last one runs
 * TerminalKeys on a script of reads, where timeouts, interruptions and closing decide how the
 * bytes are grouped.
 */
#include "console/KeyDecoder.h"

#include <gtest/gtest.h>

#include <deque>

#include "console/TerminalKeys.h"

namespace s2draw::test {

namespace {

using Modifier::Alt;
using Modifier::Ctrl;
using Modifier::Shift;

// The terminal name serves the failure messages alone; decodeKey does not get it, so all these
// sequences must be told apart by their bytes.
struct SequenceCase {
    const char* terminal;
    const char* bytes;
    Key key;
};

Key named(KeyName name, unsigned modifiers = 0) { return Key::named(name, modifiers); }

// What xterm, VTE-based terminals, tmux, rxvt and the Linux console send, whatever $TERM says.
TEST(KeyDecoder, DecodesWhatTerminalsSend) {
    // A modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8: in "\x1b[1;6D" 6
    // - 1 = 5 gives Ctrl and Shift. The rxvt rows put it in the last byte instead: ^ for Ctrl, $
    // for Shift, @ for both. A final R is F3 in "\x1b[1;3R" but a reply in "\x1b[12;40R". Replies,
    // focus and paste marks become Other, so their bytes are not typed as text. "\x1b" "a" is
    // split because the hex escape would take in the 'a'.
    const SequenceCase cases[] = {
        {"all", "a", Key::character('a')},
        {"all", "\r", Key::character(13)},
        {"all", "\x7f", named(KeyName::Backspace)},
        {"all", "\x08", Key::character(8)},
        {"all", "\x03", Key::character(3)},
        {"xterm", "\x1b[A", named(KeyName::Up)},
        {"xterm", "\x1b[B", named(KeyName::Down)},
        {"xterm", "\x1b[C", named(KeyName::Right)},
        {"xterm", "\x1b[D", named(KeyName::Left)},
        {"xterm", "\x1bOA", named(KeyName::Up)},
        {"xterm", "\x1bOD", named(KeyName::Left)},
        {"xterm", "\x1b[H", named(KeyName::Home)},
        {"xterm", "\x1b[F", named(KeyName::End)},
        {"xterm", "\x1bOH", named(KeyName::Home)},
        {"xterm", "\x1bOF", named(KeyName::End)},
        {"xterm", "\x1b[2~", named(KeyName::Insert)},
        {"xterm", "\x1b[3~", named(KeyName::Delete)},
        {"xterm", "\x1b[5~", named(KeyName::PageUp)},
        {"xterm", "\x1b[6~", named(KeyName::PageDown)},
        {"xterm", "\x1b[1;5D", named(KeyName::Left, Ctrl)},
        {"xterm", "\x1b[1;5C", named(KeyName::Right, Ctrl)},
        {"xterm", "\x1b[1;5H", named(KeyName::Home, Ctrl)},
        {"xterm", "\x1b[1;5F", named(KeyName::End, Ctrl)},
        {"xterm", "\x1b[5;5~", named(KeyName::PageUp, Ctrl)},
        {"xterm", "\x1b[6;5~", named(KeyName::PageDown, Ctrl)},
        {"xterm", "\x1b[1;2A", named(KeyName::Up, Shift)},
        {"xterm", "\x1b[1;3D", named(KeyName::Left, Alt)},
        {"xterm", "\x1b[1;6D", named(KeyName::Left, Ctrl | Shift)},
        {"xterm", "\x1b[1;9D", named(KeyName::Left, Alt)},  // Meta counts as Alt
        {"xterm", "\x1bOP", Key::functionKey(1)},
        {"xterm", "\x1bOQ", Key::functionKey(2)},
        {"xterm", "\x1bOR", Key::functionKey(3)},
        {"xterm", "\x1bOS", Key::functionKey(4)},
        {"xterm", "\x1b[15~", Key::functionKey(5)},
        {"xterm", "\x1b[17~", Key::functionKey(6)},
        {"xterm", "\x1b[18~", Key::functionKey(7)},
        {"xterm", "\x1b[19~", Key::functionKey(8)},
        {"xterm", "\x1b[20~", Key::functionKey(9)},
        {"xterm", "\x1b[21~", Key::functionKey(10)},
        {"xterm", "\x1b[23~", Key::functionKey(11)},
        {"xterm", "\x1b[24~", Key::functionKey(12)},
        {"xterm", "\x1b[1;2P", Key::functionKey(1, Shift)},
        {"xterm", "\x1b[1;5Q", Key::functionKey(2, Ctrl)},
        {"xterm", "\x1b[1;3R", Key::functionKey(3, Alt)},
        {"xterm", "\x1b[1;2S", Key::functionKey(4, Shift)},
        {"xterm", "\x1b[15;2~", Key::functionKey(5, Shift)},
        {"xterm", "\x1b[24;5~", Key::functionKey(12, Ctrl)},
        {"xterm", "\x1b[Z", Key::character(9, Shift)},
        {"xterm", "\x1b" "a", Key::character('a', Alt)},
        {"xterm", "\x1b" "5", Key::character('5', Alt)},
        {"xterm", "\x1b\x7f", named(KeyName::Backspace, Alt)},
        {"xterm modifyOtherKeys", "\x1b[27;5;13~", Key::character(13, Ctrl)},
        {"kitty", "\x1b[13;5u", Key::character(13, Ctrl)},
        {"kitty", "\x1b[97;5u", Key::character(1)},
        {"kitty", "\x1b[127;5u", named(KeyName::Backspace, Ctrl)},
        {"kitty", "\x1b[13;5:1u", Key::character(13, Ctrl)},
        {"xterm old", "\x1b[5D", named(KeyName::Left, Ctrl)},
        {"xterm old", "\x1bO5P", Key::functionKey(1, Ctrl)},
        {"xterm old", "\x1bO2A", named(KeyName::Up, Shift)},
        {"vte", "\x1bOM", Key::character(13)},
        {"vte keypad", "\x1bOk", Key::character('+')},
        {"vte keypad", "\x1bOp", Key::character('0')},
        {"tmux", "\x1b[1~", named(KeyName::Home)},
        {"tmux", "\x1b[4~", named(KeyName::End)},
        {"tmux", "\x1b[1;5D", named(KeyName::Left, Ctrl)},
        {"linux", "\x1b[[A", Key::functionKey(1)},
        {"linux", "\x1b[[E", Key::functionKey(5)},
        {"linux", "\x1b[25~", Key::functionKey(3, Shift)},
        {"linux", "\x1b[34~", Key::functionKey(10, Shift)},
        {"linux", "\x1b[G", named(KeyName::Other)},  // keypad 5
        {"rxvt", "\x1b[7~", named(KeyName::Home)},
        {"rxvt", "\x1b[8~", named(KeyName::End)},
        {"rxvt", "\x1b[11~", Key::functionKey(1)},
        {"rxvt", "\x1b[14~", Key::functionKey(4)},
        {"rxvt", "\x1bOd", named(KeyName::Left, Ctrl)},
        {"rxvt", "\x1bOc", named(KeyName::Right, Ctrl)},
        {"rxvt", "\x1b[d", named(KeyName::Left, Shift)},
        {"rxvt", "\x1b[7^", named(KeyName::Home, Ctrl)},
        {"rxvt", "\x1b[8^", named(KeyName::End, Ctrl)},
        {"rxvt", "\x1b[5^", named(KeyName::PageUp, Ctrl)},
        {"rxvt", "\x1b[2$", named(KeyName::Insert, Shift)},
        {"rxvt", "\x1b[11@", Key::functionKey(1, Ctrl | Shift)},
        {"rxvt", "\x1b\x1b[A", named(KeyName::Up, Alt)},
        {"utf-8", "\xc3\xa9", Key::character(0x82)},       // é
        {"utf-8", "\xe2\x96\x91", Key::character(0xb0)},   // ░
        {"utf-8", "\xe2\x98\xba", Key::character(0x01)},   // ☺
        {"utf-8", "\xe2\x82\xac", named(KeyName::Other)},  // € has no glyph here
        {"query reply", "\x1b[12;40R", named(KeyName::Other)},
        {"query reply", "\x1b[?62;4c", named(KeyName::Other)},
        {"focus", "\x1b[I", named(KeyName::Other)},
        {"paste", "\x1b[200~", named(KeyName::Other)},
    };
    for (const auto& c : cases) {
        const ByteView bytes(c.bytes);
        // Every proper prefix waits for more; the whole sequence is the key, as one unit.
        for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
            // A key reported here would be wrong once the rest arrived: "\x1b[1" taken early would
            // leave ";5D" to be typed as text. One-byte rows have no proper prefix and skip this
            // loop.
            const DecodedKey part = decodeKey(bytes.substr(0, cut), false);
            if (part.status == DecodedKey::Status::Key) {
                ADD_FAILURE() << c.terminal << " " << testing::PrintToString(c.bytes)
                              << " decided after " << cut << " bytes";
                // The first early decision is enough to report; longer prefixes would mostly
                // repeat the same failure.
                break;
            }
        }
        // The extra 'x' stands for the next key already waiting in the buffer. The length must
        // stop short of it, or fast typing would lose keys.
        const Bytes withNext = Bytes(bytes) + "x";
        const DecodedKey decoded = decodeKey(withNext, false);
        // Without a decoded key the length and key below mean nothing, so this check ends the test
        // instead of going on.
        ASSERT_EQ(decoded.status, DecodedKey::Status::Key) << c.terminal << " " << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, bytes.size()) << c.terminal << " " << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.key, c.key)
            << c.terminal << " " << testing::PrintToString(c.bytes) << " gave name "
            << static_cast<int>(decoded.key.name) << " byte " << int(decoded.key.byte) << " F"
            << decoded.key.function << " mods " << decoded.key.modifiers;
    }
}

// Once no more bytes come, what there is is taken as it stands.
TEST(KeyDecoder, TellsALoneEscFromASequenceByTheTimeout) {
    // Here the length matters as much as the key, since it settles which bytes are left for the
    // next call.
    struct Case {
        const char* bytes;
        Key key;
        std::size_t length;
    };
    // Two ESC bytes give one Esc of length 1, and the second stays for the next call. "\x1b[" is
    // used up whole as Alt+[, while "\x1b[1;5" is dropped as one unknown key of 5 bytes. An
    // unfinished UTF-8 character gives up its first byte alone, so from "\xe2\x96" the 0x96 is
    // still to come.
    const Case cases[] = {
        {"\x1b", Key::character(27), 1},
        {"\x1b\x1b", Key::character(27), 1},  // Esc twice
        {"\x1b[", Key::character('[', Alt), 2},
        {"\x1bO", Key::character('O', Alt), 2},
        {"\x1b[1;5", Key::named(KeyName::Other), 5},
        {"\xc3", Key::character(0xc3), 1},  // a terminal that sends single bytes
        {"\xe2\x96", Key::character(0xe2), 1},
    };
    for (const auto& c : cases) {
        // The same bytes must wait while more can come, which shows that the flag alone turns them
        // into a key.
        EXPECT_EQ(decodeKey(c.bytes, false).status, DecodedKey::Status::NeedMore)
            << testing::PrintToString(c.bytes);
        const DecodedKey decoded = decodeKey(c.bytes, true);
        EXPECT_EQ(decoded.key, c.key) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, DropsBrokenAndOverlongSequences) {
    // A control byte inside a sequence breaks it off; the byte itself is the next key.
    const DecodedKey broken = decodeKey("\x1b[1\r", false);
    EXPECT_EQ(broken.key, Key::named(KeyName::Other));
    // ESC, '[' and '1' are used up. Counting the CR as well would swallow the user's Enter.
    EXPECT_EQ(broken.length, 3u);
    // A sequence of parameters without end is given up after a bounded length.
    const Bytes endless = "\x1b[" + Bytes(100, '1');
    // None of the 102 bytes ends the sequence, so without a bound the decoder would ask for more
    // for as long as such bytes came in.
    const DecodedKey overlong = decodeKey(endless, false);
    EXPECT_EQ(overlong.status, DecodedKey::Status::Key);
    // The bound is checked as an upper limit, leaving the exact length to the decoder.
    EXPECT_LE(overlong.length, 32u);
    // A UTF-8 lead byte followed by no continuation byte is typed as it stands.
    EXPECT_EQ(decodeKey("\xc3" "a", false).key, Key::character(0xc3));
}

// The keyboard reader: it waits for the rest of a sequence only briefly, and keeps what follows.
TEST(TerminalKeys, SplitsTypedBytesIntoKeys) {
    // The byte has a default because a timeout, an interruption and a close carry none.
    struct Read {
        Terminal::ReadStatus status;
        unsigned char byte = 0;
    };
    // The twelve reads make seven results. 'a' is a key at once; ESC followed by a timeout is Esc;
    // ESC, '[' and 'D' are Left; the interruption is passed on; ESC and 'x' are Alt+x; ESC
    // followed by a close is Esc; the last close is the end.
    std::deque<Read> script = {
        {Terminal::ReadStatus::Byte, 'a'},     {Terminal::ReadStatus::Byte, 0x1b},
        {Terminal::ReadStatus::Timeout},       {Terminal::ReadStatus::Byte, 0x1b},
        {Terminal::ReadStatus::Byte, '['},     {Terminal::ReadStatus::Byte, 'D'},
        {Terminal::ReadStatus::Interrupted},   {Terminal::ReadStatus::Byte, 0x1b},
        {Terminal::ReadStatus::Byte, 'x'},     {Terminal::ReadStatus::Byte, 0x1b},
        {Terminal::ReadStatus::Closed},        {Terminal::ReadStatus::Closed},
    };
    std::vector<int> timeouts;
    // The reader takes its bytes from the script and notes the limit it was called with. Script
    // and list are captured by reference, so both are declared before the reader. Calling front()
    // on an empty deque is undefined, so the script must hold a read for each one the reader
    // makes.
    TerminalKeys keys(TerminalKeys::Keyboard{[&](int timeoutMs) -> Terminal::ReadResult {
                                                 timeouts.push_back(timeoutMs);
                                                 const Read next = script.front();
                                                 script.pop_front();
                                                 return {next.status, next.byte};
                                             },
                                             nullptr});
    // An interruption is a result of its own and does not end the input: the call after it goes on
    // with Alt+x. The close after the lone ESC is held back until that Esc has been delivered, and
    // the end follows on the next call.
    const std::vector<KeySource::Result> expected = {
        {KeySource::Status::Key, Key::character('a')},
        {KeySource::Status::Key, Key::character(27)},
        {KeySource::Status::Key, Key::named(KeyName::Left)},
        {KeySource::Status::Interrupted},
        {KeySource::Status::Key, Key::character('x', Alt)},
        {KeySource::Status::Key, Key::character(27)},  // the terminal closed after a lone ESC
        {KeySource::Status::End},
    };
    for (const auto& want : expected) {
        const KeySource::Result got = keys.nextKey();
        EXPECT_EQ(got.status, want.status);
        // The other statuses carry no key worth comparing.
        if (want.status == KeySource::Status::Key) {
            EXPECT_EQ(got.key, want.key);
        }
    }
    EXPECT_EQ(timeouts.front(), -1);  // nothing pending: the wait for a key has no limit
    // Reads 0 and 1 fetch 'a' and the first ESC. Read 2 is the wait after that ESC, so it must use
    // the short limit; with none, a lone Esc would not be reported until another key was pressed.
    EXPECT_EQ(timeouts[2], SequenceTimeoutMs);
}

}  // namespace

}  // namespace s2draw::test
