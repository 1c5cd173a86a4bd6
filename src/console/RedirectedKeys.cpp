/*
 * Pulls bytes one at a time through a callable and turns them into keys, passing end and
 * interruption on as they come.
 */
#include "console/RedirectedKeys.h"

namespace s2draw {

RedirectedKeys::RedirectedKeys(StandardInput& input)
    : readByte_([&input] { return input.readByte(); }) {}

RedirectedKeys::RedirectedKeys(ReadByte readByte) : readByte_(std::move(readByte)) {}

KeySource::Result RedirectedKeys::nextKey() {
    for (;;) {
        const StandardInput::Result read = readByte_();
        if (read.status == StandardInput::Status::End) return {Status::End};
        if (read.status == StandardInput::Status::Interrupted) return {Status::Interrupted};
        const bool lineFeedOfPair = read.byte == 10 && afterCarriageReturn_;
        // Updated for the skipped byte as well, so that one 13 swallows one 10 at most: 13 10 10
        // ends two answers.
        afterCarriageReturn_ = read.byte == 13;
        if (lineFeedOfPair) continue;
        switch (read.byte) {
        case 0: return {Status::Key, Key::character(254)};
        case 10: return {Status::Key, Key::character(13)};
        default: return {Status::Key, Key::character(read.byte)};
        }
    }
}

}  // namespace s2draw
