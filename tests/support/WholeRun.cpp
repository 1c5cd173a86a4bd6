/*
 * Runs the whole dialogue in memory: prepared answers serve as the keyboard and the console output
 * is captured as bytes. answersFor() builds such input, and reportLine() finds the error report in
 * the captured text.
 */
#include "support/WholeRun.h"

#include "console/RedirectedKeys.h"
#include "app/DialogueRun.h"
#include "support/ByteCapture.h"

namespace s2draw::test {

WholeRunResult runWhole(WholeRunSetup setup) {
    ByteCapture standardOutput;
    std::size_t next = 0;
    const std::string& answers = setup.answers;
    // The reader holds references to answers and next, so both must live until runDialogue()
    // returns. Past the last byte it reports End each time.
    RedirectedKeys keys([&answers, &next] {
        if (next >= answers.size()) return StandardInput::Result{StandardInput::Status::End};
        return StandardInput::Result{StandardInput::Status::Byte, static_cast<unsigned char>(answers[next++])};
    });

    DialogueParts parts;
    parts.console = ConsoleOut::Setup::redirectedTo(standardOutput);
    parts.keys = &keys;
    parts.display = std::move(setup.display);
    parts.fileSystem = setup.fileSystem;
    parts.transfer = setup.transfer;
    const RunEnd end = runDialogue(std::move(parts));
    return {standardOutput.bytes(), end};
}

// One line per question, in the order asked: "a", "b", 1, 2 gives a, b, 1 and 2, each ended by CR
// LF.
std::string answersFor(std::string_view input, std::string_view output, int preview, int kind) {
    std::string answers;
    for (const std::string_view answer : {input, output}) {
        answers.append(answer);
        answers.append("\r\n");
    }
    answers += std::to_string(preview) + "\r\n" + std::to_string(kind) + "\r\n";
    return answers;
}

std::string reportLine(std::string_view dialogue) {
    constexpr std::string_view Marker = " in module KALMO    at address ";
    // The last report wins if there are several; with none the result is empty.
    const auto marker = dialogue.rfind(Marker);
    if (marker == std::string_view::npos) return {};
    const auto start = dialogue.rfind("\r\n", marker);
    const auto from = start == std::string_view::npos ? 0 : start + 2;
    const auto end = dialogue.find("\r\n", marker);
    return std::string(dialogue.substr(from, end == std::string_view::npos ? end : end - from));
}

}  // namespace s2draw::test
