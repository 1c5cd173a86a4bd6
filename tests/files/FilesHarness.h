#pragma once
// A run's services for file tests: a console whose report text is captured, the fatal error
// service, and the files under test. The end of a run is caught as the RunEnd it throws.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "console/ConsoleOut.h"
#include "files/BinaryFile.h"
#include "platform/ByteSink.h"
#include "base/FatalError.h"
#include "support/ByteCapture.h"

namespace s2draw::test {

struct FilesHarness {
    explicit FilesHarness(FileSystem& fileSystem = FileSystem::real(),
                          FileTransfer transfer = FileTransfer::Cached)
        : console(ConsoleOut::Setup::redirectedTo(sink)), fatal(console), files(fatal, fileSystem, transfer) {}

    // The error number with which action ends the run, or 0 when it does not end it.
    template <class Action>
    int errorOf(Action action) {
        try {
            action();
        } catch (const RunEnd& end) {
            return end.kind == EndKind::Error ? end.errorNumber : -1;
        }
        return 0;
    }

    ByteCapture sink;
    ConsoleOut console;
    FatalError fatal;
    BinaryFile files;
};

// Tests that run through the cache and literally alike.
inline const auto BothTransfers = ::testing::Values(FileTransfer::Cached, FileTransfer::Literal);
inline std::string transferName(const ::testing::TestParamInfo<FileTransfer>& param) {
    return param.param == FileTransfer::Cached ? "Cached" : "Literal";
}

inline Bytes bytesOf(std::size_t length, char fill = 0) { return Bytes(length, fill); }

inline std::string nameOf(const std::filesystem::path& path) { return path.string(); }

}  // namespace s2draw::test
