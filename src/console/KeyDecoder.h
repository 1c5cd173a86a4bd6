#pragma once
// Turns the bytes a terminal sends for a key press into the key, whatever $TERM says. Accepted
// forms (modifier parameter m: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8, read as Alt):
//   ESC [ A B C D H F, ESC [ 1 ; m A ...          arrows, Home, End (xterm, VTE, tmux)
//   ESC O A B C D H F P Q R S, ESC O m P          application cursor keys, F1-F4 (SS3)
//   ESC [ n ~ and ESC [ n ; m ~                   1 Home 2 Ins 3 Del 4 End 5 PgUp 6 PgDn 7 Home
//                                                 8 End (rxvt), 11-15 17-21 23 24 F1-F12,
//                                                 25-34 shifted F-keys of the Linux console
//   ESC [ n ^, ESC [ n $, ESC [ n @               rxvt's Ctrl, Shift and Ctrl+Shift forms
//   ESC [ a b c d, ESC O a b c d                  rxvt's Shift and Ctrl arrows
//   ESC [ [ A ... ESC [ [ E                       Linux console F1-F5
//   ESC [ 1 P ... ESC [ 1 ; m S                   modified F1-F4 (xterm)
//   ESC [ Z                                       Shift+Tab
//   ESC [ c ; m u, ESC [ 27 ; m ; c ~             keys with modifiers (kitty, modifyOtherKeys):
//                                                 Ctrl+Enter where a terminal tells it apart
//   ESC c                                         Alt with the key c; ESC ESC [ A: Alt+Up (rxvt)
//   ESC alone                                     Esc, once no byte has followed for a moment
//   127                                           Backspace
//   UTF-8 of a character beyond ASCII             the code page 437 byte with the same glyph
// Every other byte is its character.
// Any other well-formed control sequence is a key without a character (KeyName::Other).
#include <cstddef>

#include "console/Key.h"
#include "base/Bytes.h"

namespace s2draw {

struct DecodedKey {
    enum class Status {
        Key,       // `key` is decoded from the first `length` bytes
        NeedMore,  // the bytes begin a sequence: wait a moment for the rest
    };
    Status status = Status::NeedMore;
    Key key{};
    std::size_t length = 0;
};

// `complete` says that no further byte arrived in time, so what is there is the whole key (a lone
// ESC is the Esc key, a cut-off sequence a key without a character).
DecodedKey decodeKey(ByteView bytes, bool complete);

// How long to wait for the rest of a sequence after ESC.
constexpr int SequenceTimeoutMs = 50;

}  // namespace s2draw
