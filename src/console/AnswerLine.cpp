#include "console/AnswerLine.h"

#include <algorithm>

namespace s2draw {

namespace {

constexpr std::size_t TabWidth = 8;

bool isWordByte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

// Alt with a letter, a digit, minus or equals has a key code of its own on the PC, which the
// editor refuses; Alt with anything else reports nothing the editor knows.
KeyEffect altCharacter(unsigned char byte) {
    return isWordByte(byte) || byte == '-' || byte == '=' ? KeyEffect::Refused : KeyEffect::Ignored;
}

}  // namespace

KeyEffect AnswerLine::apply(const Key& key) {
    const bool ctrl = (key.modifiers & Modifier::Ctrl) != 0;
    const bool alt = (key.modifiers & Modifier::Alt) != 0;
    switch (key.name) {
    case KeyName::Character:
        if (alt) return altCharacter(key.byte);
        if (key.byte == 13 && ctrl) return applyControl(10);  // Ctrl+Enter
        if (key.byte == 9 && (key.modifiers & Modifier::Shift)) return KeyEffect::Refused;
        if (ctrl && key.byte >= 32) {
            // Ctrl+2 (and Ctrl+@, the same key) is refused; other Ctrl+character keys have
            // key codes without a character.
            return key.byte == '2' || key.byte == '@' ? KeyEffect::Refused : KeyEffect::Ignored;
        }
        if (key.byte < 32) return applyControl(key.byte);
        return type(ByteView(reinterpret_cast<const char*>(&key.byte), 1));
    case KeyName::Left:
        return alt ? KeyEffect::Ignored : ctrl ? wordLeft() : left();
    case KeyName::Right:
        return alt ? KeyEffect::Ignored : ctrl ? wordRight() : right();
    case KeyName::Home:
        return alt ? KeyEffect::Ignored : ctrl ? KeyEffect::Refused : moveTo(0);
    case KeyName::End:
        return alt ? KeyEffect::Ignored : ctrl ? applyControl(5) : moveTo(bytes_.size());
    case KeyName::Up:
    case KeyName::Down:
        return alt || ctrl ? KeyEffect::Ignored : KeyEffect::Refused;
    case KeyName::PageUp:
    case KeyName::PageDown:
        return alt ? KeyEffect::Ignored : KeyEffect::Refused;
    case KeyName::Insert:
        return alt || ctrl ? KeyEffect::Ignored : applyControl(18);
    case KeyName::Delete:
        return alt || ctrl ? KeyEffect::Ignored : deleteUnder();
    case KeyName::Backspace:
        // Ctrl+Backspace gives byte 127 on the PC, a character like any other.
        if (alt) return KeyEffect::Ignored;
        return ctrl ? type("\x7f") : backspace();
    case KeyName::Function:
        return key.modifiers != 0 ? KeyEffect::Refused : KeyEffect::Ignored;
    case KeyName::Other:
        break;
    }
    return KeyEffect::Ignored;
}

KeyEffect AnswerLine::applyControl(unsigned char byte) {
    switch (byte) {
    case 13: return KeyEffect::Enter;
    case 3: return KeyEffect::Break;
    case 29: return left();
    case 28: return right();
    case 11: return moveTo(0);
    case 14: return moveTo(bytes_.size());
    case 2: return wordLeft();
    case 6: return wordRight();
    case 5:
        bytes_.erase(cursor_);
        insert_ = false;
        return KeyEffect::Edited;
    case 27:
    case 21:
        bytes_.clear();
        return moveTo(0);
    case 10:
        insert_ = false;
        return KeyEffect::Edited;
    case 8: return backspace();
    case 9: return type(Bytes(TabWidth - cursor_ % TabWidth, ' '));
    case 18:
        insert_ = !insert_;
        return KeyEffect::Edited;
    case 0:   // Ctrl+2 at a keyboard
    case 7:
    case 12:
    case 30:
    case 31: return KeyEffect::Refused;
    case 20: return KeyEffect::Ignored;  // the function-key label row, never shown here
    default: break;
    }
    return type(ByteView(reinterpret_cast<const char*>(&byte), 1));
}

// Typed bytes replace those under the cursor (overwrite) or push them right (insert). Bytes that
// would make the line longer than MaxAnswer are refused together, and the line stays as it was.
KeyEffect AnswerLine::type(ByteView typed) {
    const std::size_t length = insert_ ? bytes_.size() + typed.size()
                                       : std::max(bytes_.size(), cursor_ + typed.size());
    if (length > MaxAnswer) return KeyEffect::Refused;
    if (insert_) {
        bytes_.insert(cursor_, typed);
    } else {
        bytes_.replace(cursor_, std::min(typed.size(), bytes_.size() - cursor_), typed);
    }
    cursor_ += typed.size();
    return KeyEffect::Edited;
}

KeyEffect AnswerLine::left() { return moveTo(cursor_ > 0 ? cursor_ - 1 : 0); }

// Right at the end of the line types a blank there, so the line grows.
KeyEffect AnswerLine::right() {
    if (cursor_ < bytes_.size()) return moveTo(cursor_ + 1);
    if (bytes_.size() >= MaxAnswer) return KeyEffect::Refused;
    bytes_.push_back(' ');
    return moveTo(bytes_.size());
}

KeyEffect AnswerLine::wordLeft() {
    std::size_t index = cursor_;
    while (index > 0 && !isWordByte(byteAt(bytes_, index - 1))) --index;
    while (index > 0 && isWordByte(byteAt(bytes_, index - 1))) --index;
    return moveTo(index);
}

KeyEffect AnswerLine::wordRight() {
    std::size_t index = cursor_;
    while (index < bytes_.size() && isWordByte(byteAt(bytes_, index))) ++index;
    while (index < bytes_.size() && !isWordByte(byteAt(bytes_, index))) ++index;
    return moveTo(index);
}

// At the start of a non-empty line Backspace deletes the byte under the cursor instead.
KeyEffect AnswerLine::backspace() {
    if (cursor_ > 0) {
        --cursor_;
        bytes_.erase(cursor_, 1);
    } else if (!bytes_.empty()) {
        bytes_.erase(0, 1);
    }
    return KeyEffect::Edited;
}

KeyEffect AnswerLine::deleteUnder() {
    if (cursor_ < bytes_.size()) bytes_.erase(cursor_, 1);
    return KeyEffect::Edited;
}

KeyEffect AnswerLine::moveTo(std::size_t index) {
    cursor_ = index;
    insert_ = false;
    return KeyEffect::Edited;
}

}  // namespace s2draw
