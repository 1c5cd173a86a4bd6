#include "base/FatalError.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "base/ErrorNumber.h"
#include "base/ReportSink.h"
#include "base/StopRequest.h"

namespace s2draw {

namespace {

struct ErrorEntry {
    int number;
    std::string_view text;
};

constexpr ErrorEntry ErrorTexts[] = {
    {error::IllegalFunctionCall, "Illegal function call"},  {error::Overflow, "Overflow"},
    {error::OutOfMemory, "Out of memory"},          {error::TypeMismatch, "Type mismatch"},
    {error::DeviceTimeout, "Device timeout"},        {error::DeviceFault, "Device fault"},
    {error::OutOfPaper, "Out of paper"},          {error::BadFileNameOrNumber, "Bad file name or number"},
    {error::BadFileMode, "Bad file mode"},         {error::FileAlreadyOpen, "File already open"},
    {error::DeviceIoError, "Device I/O error"},      {error::DiskFull, "Disk full"},
    {error::InputPastEndOfFile, "Input past end of file"}, {error::BadRecordNumber, "Bad record number"},
    {error::BadFileName, "Bad file name"},         {error::TooManyFiles, "Too many files"},
    {error::DeviceUnavailable, "Device unavailable"},    {error::PermissionDenied, "Permission denied"},
    {error::DiskNotReady, "Disk not ready"},        {error::DiskMediaError, "Disk-media error"},
    {error::PathFileAccessError, "Path/File access error"}, {error::PathNotFound, "Path not found"},
};

// All of the converter's calls lie in one code block.
constexpr std::uint16_t CodeBlock = 0x1F4A;

void appendHex4(std::string& out, std::uint16_t value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
    out += digits;
}

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view errorText(int errorNumber) {
    for (const auto& entry : ErrorTexts) {
        if (entry.number == errorNumber) return entry.text;
    }
    return "Unprintable error";
}

std::string FatalError::location(std::string_view file, unsigned line, unsigned column) {
    // FNV-1a over the call site's file name (not its folder, which depends on the checkout),
    // line and column, folded to 16 bits: stable for a site, different across sites.
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::string_view text) {
        for (char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
    };
    mix(baseName(file));
    mix(":" + std::to_string(line) + ":" + std::to_string(column));
    const auto site = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
    std::string out;
    appendHex4(out, CodeBlock);
    out += ':';
    appendHex4(out, site);
    return out;
}

FatalError::FatalError(ReportSink& console) : console_(console) {}

void FatalError::setStep(EndStep place, std::function<void()> step) {
    steps_[static_cast<std::size_t>(place)] = std::move(step);
}

void FatalError::setPause(Pause pause) { pause_ = std::move(pause); }

void FatalError::runStep(EndStep place) {
    if (const auto& step = steps_[static_cast<std::size_t>(place)]) step();
}

// Before anything is reported, the answer being read is abandoned, held file bytes reach their
// files and the preview settles. A failure while doing so (a write-back that finds the disk full)
// raises its own report instead; the guard keeps that from starting the same steps again.
// The guard is lowered however the steps are left, the nested report's throw included, so that
// the next report is prepared too.
void FatalError::prepareReport() {
    ending_ = true;
    if (preparingReport_) return;
    preparingReport_ = true;
    struct Lower {
        bool& flag;
        ~Lower() { flag = false; }
    } lower{preparingReport_};
    runStep(EndStep::AbandonAnswer);
    runStep(EndStep::WriteBack);
    runStep(EndStep::SettleDisplay);
}

void FatalError::raise(int errorNumber, std::source_location where) {
    prepareReport();
    console_.newLine();
    std::string line(errorText(errorNumber));
    line += " in module ";
    line += ModuleName;
    line += " at address ";
    line += location(where);
    console_.writeText(line);
    console_.newLine();
    throw RunEnd{EndKind::Error, errorNumber, 0};
}

void FatalError::endRun() {
    pollSignals();  // a request that came at the very end is not lost
    prepareReport();
    throw RunEnd{EndKind::Normal, 0, 0};
}

void FatalError::breakRun() {
    prepareReport();
    if (pause_.discardTypedKeys) pause_.discardTypedKeys();
    console_.writeText("*Break*");
    throw RunEnd{EndKind::Break, 0, 0};
}

void FatalError::endBySignal(int signalNumber) {
    prepareReport();
    throw RunEnd{EndKind::Signal, 0, signalNumber};
}

void FatalError::pollSignals(std::source_location where) {
    if (const int signalNumber = pendingSignal()) endBySignal(signalNumber);
    if (const int errorNumber = pendingFailure()) [[unlikely]] {
        clearFailure();
        raise(errorNumber, where);
    }
}

RunEnd FatalError::finish(RunEnd end) {
    for (;;) {
        try {
            runStep(EndStep::CloseFiles);
            break;
        } catch (const RunEnd& closeFailure) {
            // A signal that arrives meanwhile does not hide the error that was reported.
            if (closeFailure.kind == EndKind::Error || end.kind == EndKind::Normal) end = closeFailure;
        }
    }
    const bool pauses = end.kind == EndKind::Error || end.kind == EndKind::Break;
    if (pauses && pause_.consoleBothEnds && pendingSignal() == 0) {
        console_.newLine();
        console_.writeText("Hit any key to return to system");
        // The short fixed time, in slices, so that a signal meanwhile is obeyed at once.
        for (int slice = 0; slice < 20 && pendingSignal() == 0; ++slice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pause_.discardTypedKeys) pause_.discardTypedKeys();
        if (pause_.waitForKey) pause_.waitForKey();
        console_.newLine();
    }
    runStep(EndStep::RestoreDisplay);
    runStep(EndStep::RestoreConsole);
    // A signal during the end sequence (the pause included) is obeyed once the terminal is right.
    if (end.kind != EndKind::Signal) {
        if (const int signalNumber = pendingSignal()) end = RunEnd{EndKind::Signal, 0, signalNumber};
    }
    return end;
}

}  // namespace s2draw
