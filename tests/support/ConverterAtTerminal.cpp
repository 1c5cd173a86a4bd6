#include "support/ConverterAtTerminal.h"

#include <string>

namespace s2draw::test {

::testing::AssertionResult answerQuestions(PtyProcess& run, std::string_view input, std::string_view output,
                                           std::string_view preview, std::string_view kind) {
    const std::pair<std::string_view, std::string_view> dialogue[] = {
        {"Input file :", input},
        {"Output file (plase add .RAW):", output},
        {"Preview (1 = on, 0 = off) :", preview},
        {".RAW format(1 = 8 bit grayscale , 0 = 16-bit RGB) :", kind},
    };
    for (const auto& [prompt, answer] : dialogue) {
        if (!run.waitForText(prompt)) {
            return ::testing::AssertionFailure() << "no prompt " << prompt << "\n" << run.screen().text();
        }
        run.type(std::string(answer) + "\r");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult passThePreviewHold(PtyProcess& run, pid_t converter) {
    if (!run.waitForText("press any key")) {
        return ::testing::AssertionFailure() << "no hold after the walk\n" << run.screen().text();
    }
    // The hint shows before the keys typed ahead are dropped: a key counts once the hold waits.
    if (!run.waitUntilIdle(PtyProcess::DefaultTimeout, converter)) {
        return ::testing::AssertionFailure() << "the hold does not wait for a key\n" << run.screen().text();
    }
    run.type(" ");
    return ::testing::AssertionSuccess();
}

void expectPauseThenExit(PtyProcess& run) {
    ASSERT_TRUE(run.waitForText("Hit any key to return to system")) << run.screen().text();
    // Keys typed in the pause's first moment are discarded: this one comes once it waits.
    EXPECT_TRUE(run.waitUntilIdle()) << "the pause waits for a key";
    run.type(" ");
    const PtyExit exit = run.waitForExit();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.exitCode, 0);
}

}  // namespace s2draw::test
