#pragma once
// One key press as the answer editor sees it: a character byte (control characters included), or
// a key without a character as the PC keyboard names it, with the modifiers held.
namespace s2draw {

enum class KeyName {
    Character,  // `byte` holds the character; Enter is 13, Esc 27, Tab 9
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    Backspace,  // the Backspace key (a terminal sends 127 for it)
    Function,   // F1 ... F12 in `function`
    Other,      // any other key without a character (keypad 5, focus reports, unknown sequences)
};

namespace Modifier {
constexpr unsigned Shift = 1;
constexpr unsigned Alt = 2;
constexpr unsigned Ctrl = 4;
}  // namespace Modifier

struct Key {
    KeyName name = KeyName::Character;
    unsigned char byte = 0;
    int function = 0;
    unsigned modifiers = 0;

    static constexpr Key character(unsigned char byte, unsigned modifiers = 0) {
        return {KeyName::Character, byte, 0, modifiers};
    }
    static constexpr Key named(KeyName name, unsigned modifiers = 0) {
        return {name, 0, 0, modifiers};
    }
    static constexpr Key functionKey(int number, unsigned modifiers = 0) {
        return {KeyName::Function, 0, number, modifiers};
    }
    bool operator==(const Key&) const = default;
};

}  // namespace s2draw
