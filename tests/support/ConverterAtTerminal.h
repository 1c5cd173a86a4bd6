#pragma once
// The converter's dialogue as a person at the terminal goes through it, for pseudo-terminal tests.
#include <string_view>

#include <gtest/gtest.h>

#include "support/PtyProcess.h"

namespace s2draw::test {

// Types each of the four answers and Enter once its question shows on the screen.
::testing::AssertionResult answerQuestions(PtyProcess& run, std::string_view input, std::string_view output,
                                           std::string_view preview, std::string_view kind);

// After a walk with the preview on a terminal: the finished picture waits, with its hint, for a key;
// types one. converter: the converter's process when it runs under another (strace).
::testing::AssertionResult passThePreviewHold(PtyProcess& run, pid_t converter = 0);

// After a report or a break: the "Hit any key" pause waits, one key ends it, and the exit code is 0.
void expectPauseThenExit(PtyProcess& run);

}  // namespace s2draw::test
