#include "commands/ConvertCommand.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "commands/CommandOptions.h"
#include "commands/Messages.h"
#include "commands/OutputPath.h"
#include "commands/ScreenFileLoading.h"
#include "commands/SharedOptions.h"
#include "base/StopRequest.h"
#include "image/Color.h"
#include "codecs/PngWriter.h"
#include "codecs/RawFile.h"
#include "format/ScreenPicture.h"
#include "platform/HeapTuning.h"
#include "platform/OutputFile.h"
#include "platform/Signals.h"
#include "platform/Terminal.h"
#include "platform/TerminalSequences.h"
#include "platform/WakeUp.h"

namespace s2draw {

namespace {

constexpr const char* CommandName = "s2draw convert";

constexpr unsigned MaxJobs = 1024;

struct Options {
    std::vector<std::string> files;
    std::optional<RawKind> raw;  // a RAW kind, or nothing for PNG
    bool fullRange = false;
    std::string output;
    std::string outDir;
    bool force = false;
    unsigned jobs = 0;
    bool quiet = false;
};

// The input's last name part with its last extension (if any) replaced, beside the input or in
// the output folder. A leading dot starts a hidden name, not an extension.
std::string outputNameFor(const std::string& input, const Options& options) {
    if (!options.output.empty()) return options.output;
    const std::size_t slash = input.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : input.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    name += options.raw ? ".raw" : ".png";
    if (options.outDir.empty()) return folder + name;
    return options.outDir + (options.outDir.back() == '/' ? "" : "/") + name;
}

// Failure lines and the progress line share standard error; one lock keeps them whole.
class Reporter {
public:
    Reporter(std::size_t total, bool showProgress)
        : total_(total), start_(std::chrono::steady_clock::now()) {
        if (showProgress) terminal_ = Terminal::attach(2);
    }

    void failure(const std::string& line) {
        std::lock_guard lock(mutex_);
        eraseLocked();
        std::fputs(line.c_str(), stderr);
        ++failed_;
        drawLocked();
    }

    // stopped: a signal stopped the file before its output had its name.
    void fileDone(bool stopped) {
        std::lock_guard lock(mutex_);
        ++done_;
        if (stopped) ++stopped_;
        // The main thread wakes for the progress line's redraw and for the end, not for each file
        // that it would only count.
        if (terminal_ || done_ == total_) changed_.ring();
    }

    // Redraws the progress line at each file done and now and then for its clock, until every
    // file is done or a stop request came, which ends the wait at once (platform/StopWait).
    void waitForAll() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (done_ >= total_ || pendingSignal()) {
                    eraseLocked();
                    return;
                }
                drawLocked();
            }
            changed_.wait(terminal_ ? ClockRedrawMs : -1);
        }
    }

    std::size_t failed() {
        std::lock_guard lock(mutex_);
        return failed_;
    }

    // Every file was converted or failed: no signal stopped any of them.
    bool allDone() {
        std::lock_guard lock(mutex_);
        return done_ == total_ && stopped_ == 0;
    }

private:
    // The line as the terminal's width allows, its last column left free (a character there would
    // wrap the next one onto a row of its own, and leave a line behind at each redraw):
    // "12 of 30 files, 1.2 s", or "12/30", or none.
    void drawLocked() {
        if (!terminal_) return;
        const int room = terminal_->size().columns - 1;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        char line[96];
        int length = std::snprintf(line, sizeof line, "\r%zu of %zu files, %.1f s", done_, total_, seconds) - 1;
        if (length > room) length = std::snprintf(line, sizeof line, "\r%zu/%zu", done_, total_) - 1;
        if (length > room) {
            eraseLocked();
            return;
        }
        terminal_->write(line);
        shown_ = true;
    }

    void eraseLocked() {
        if (!shown_) return;
        terminal_->write("\r" + std::string(sequence::EraseRestOfRow));
        shown_ = false;
    }

    static constexpr int ClockRedrawMs = 100;

    std::mutex mutex_;
    WakeUp changed_;  // rung at each file done
    std::unique_ptr<Terminal> terminal_;  // null: no progress line
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::size_t stopped_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
};

// One worker's buffers, reused from file to file. They are made at the first file that needs them,
// where running out of memory is that file's failure, and dropped when it runs out.
class FileConverter {
public:
    // inputs: the files that the run reads, which no output may replace.
    FileConverter(const Options& options, std::span<const std::optional<FileIdentity>> inputs)
        : options_(options), inputs_(inputs) {}

    // After a failed allocation: the memory goes back, for the next file to try again.
    void dropBuffers() noexcept { buffers_.reset(); }

    // The failure line, or the output in place, or stopped by a signal.
    // inputIdentity: where the input's name leads, or nothing when it cannot be looked up, and the
    // reading says why before anything is said of the output.
    OutputResult convert(const std::string& input, const std::optional<FileIdentity>& inputIdentity,
                         const std::string& output) {
        const OutputTarget target{
            .name = output, .replace = options_.force, .force = options_.force, .holds = "a picture", .last = false};
        if (inputIdentity) {
            if (auto refusal = outputRefusalLine(target, inputs_)) return {.failure = std::move(*refusal)};
        }
        if (!buffers_) buffers_ = std::make_unique<Buffers>();
        if (const std::string problem = loadScreenPicture(input, buffers_->areas, buffers_->picture); !problem.empty()) {
            if (pendingSignal()) return {.failure = {}, .stopped = true};
            return {.failure = failureLine(input, problem)};
        }
        return writeOutput(target, encode());
    }

private:
    std::span<const std::uint8_t> encode() {
        const ScreenPicture& picture = buffers_->picture;
        if (options_.raw) {
            writeRawFile(*options_.raw, picture, buffers_->raw);
            return buffers_->raw;
        }
        std::array<Rgb, ColorCount> palette;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // By default the colours of the RGB RAW kind; --full-range makes 31 give 255.
            const ColorWord word = picture.colors[i];
            palette[i] = options_.fullRange ? fullRangeColor(word) : rawColor(word);
        }
        if (!buffers_->png) buffers_->png.emplace();
        return buffers_->png->encode(picture.indices, palette);
    }

    const Options& options_;
    std::span<const std::optional<FileIdentity>> inputs_;
    struct Buffers {
        ScreenAreas areas;
        ScreenPicture picture;
        std::optional<PngWriter> png;  // for PNG output only
        std::vector<std::uint8_t> raw;
    };
    std::unique_ptr<Buffers> buffers_;  // 256 KB and more: kept off the stack
};

// Two inputs that would write one output: refused before anything is converted.
std::string clashingOutputs(const std::vector<std::string>& files, const std::vector<std::string>& outputs,
                            std::span<const std::optional<OutputPlace>> places) {
    const auto shared = sharedOutput(outputs, places);
    if (!shared) return {};
    const auto [first, second] = *shared;
    return failureLine(outputs[second], "both " + quotedName(files[first]) + " and " + quotedName(files[second]) +
                                            " would be written to it; nothing was converted");
}

// The options as given, or the exit status when the command ends here (help, a usage error).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    CLI::App app{"Converts screen files to indexed PNG images (or the dialogue's RAW kinds), with no dialogue.",
                 CommandName};
    app.add_option("FILE", options.files, "Screen files to convert")->required()->type_name("");
    std::string format = "png";
    app.add_option("-f,--format", format,
                   "png (default): indexed colour, the file's colour indices\n"
                   "as pixels and its 256 colours as the palette;\n"
                   "gray: the dialogue's 8-bit RAW (512-byte leading area);\n"
                   "rgb: the dialogue's 24-bit RAW (1538-byte leading area)")
        ->check(CLI::IsMember({"png", "gray", "rgb"}))
        ->type_name("FORMAT");
    app.add_flag("--full-range", options.fullRange, "PNG palette components as (v << 3) | (v >> 2):\n31 gives 255");
    auto* output = addOutputOption(app, options.output, "The output's name, for one FILE (- for standard output)");
    app.add_option("-d,--out-dir", options.outDir, "Write the outputs into this folder")->type_name("DIR")->excludes(output);
    addForceFlag(app, options.force, "Replace existing outputs");
    app.add_option("-j,--jobs", options.jobs, "Files converted at once, 1 to 1024 (default: the number of cores)")
        ->check(CLI::Validator(
            [](const std::string& value) -> std::string {
                unsigned jobs = 0;
                const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
                const bool whole = !value.empty() && error == std::errc() && end == value.data() + value.size();
                return whole && jobs >= 1 && jobs <= MaxJobs ? std::string()
                                                              : quotedWord(value) + " is not a whole number from 1 to " +
                                                                    std::to_string(MaxJobs);
            },
            ""))
        ->type_name("N");
    addQuietFlag(app, options.quiet, "No progress line");
    app.footer("Each output is named after its input with the last extension replaced by .png or\n"
               ".raw, beside the input or in --out-dir.\n"
               "Exit status: 0 all converted, 1 some failed, 2 usage error.");
    if (const auto status = parseCommandOptions(app, argc, argv)) return status;
    options.raw = rawKindNamed(format);

    if (!options.output.empty() && options.files.size() != 1) {
        return usageError(CommandName, "-o names the output of one FILE only");
    }
    if (auto twice = standardInputTakenTwice(options.files)) return usageError(CommandName, *twice);
    if (options.output.empty() && std::count(options.files.begin(), options.files.end(), StandardStreamName) > 0) {
        return usageError(CommandName, "standard input (-) has no name to name its output after (give -o)");
    }
    if (options.fullRange && options.raw) {
        return usageError(CommandName, "--full-range is for PNG output only");
    }
    return std::nullopt;
}

std::vector<std::string> outputNames(const Options& options) {
    std::vector<std::string> outputs;
    for (const std::string& file : options.files) outputs.push_back(outputNameFor(file, options));
    return outputs;
}

// Where the workers meet before the first file: each says that its share of the look-ups is done,
// and waits for the main thread's verdict on them. The waits sleep at once, with no spinning: on a
// busy machine a thread that yields its processor may wait a whole time slice to get it back.
class BatchStart {
public:
    void lookedUp() {
        std::lock_guard lock(mutex_);
        ++lookedUp_;
        changed_.notify_all();
    }
    void waitUntilLookedUp(std::size_t workers) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return lookedUp_ >= workers; });
    }
    void decide(bool convert) {
        std::lock_guard lock(mutex_);
        verdict_ = convert ? Verdict::Convert : Verdict::Clash;
        changed_.notify_all();
    }
    // Whether the files are to be converted.
    bool waitForVerdict() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return verdict_ != Verdict::Pending; });
        return verdict_ == Verdict::Convert;
    }

private:
    enum class Verdict { Pending, Convert, Clash };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t lookedUp_ = 0;
    Verdict verdict_ = Verdict::Pending;
};

struct BatchEnd {
    std::size_t failed = 0;
    bool allDone = false;  // every file converted or failed, none stopped by a signal
    std::string clash;     // two inputs would write one output: nothing was converted
};

// Converts every file on options.jobs workers, each taking the next file that none has taken, and
// reports each failure as it happens. It ends early, with every temporary file gone, when a signal
// comes.
class Batch {
public:
    Batch(const Options& options, const std::vector<std::string>& outputs)
        : options_(options), outputs_(outputs), total_(options.files.size()), inputs_(total_), places_(total_),
          reporter_(total_, total_ > 1 && !options.quiet) {
        // Made before any file: where memory has run out, a file's line could not be made.
        memoryLines_.reserve(total_);
        for (const std::string& file : options.files) memoryLines_.push_back(failureLine(file, notEnoughMemory("convert it")));
        // The workers' buffers belong to this thread and go only after every worker has ended:
        // freed while other workers run, each would make the kernel interrupt all of their
        // processors.
        const std::size_t count = std::min<std::size_t>(options.jobs, total_);
        converters_.reserve(count);
        for (std::size_t k = 0; k < count; ++k) converters_.emplace_back(options, inputs_);
    }

    BatchEnd run() {
        std::vector<std::jthread> workers = startWorkers();
        lookUpShare();
        start_.waitUntilLookedUp(workers.size());
        std::string clash;
        try {
            clash = clashingOutputs(options_.files, outputs_, places_);
        } catch (...) {
            start_.decide(false);  // the workers end, so that they can be joined
            throw;
        }
        // The workers convert together once all are made: a worker that fills its buffers
        // meanwhile would hold up the making of the next one, which needs the same lock of the
        // address space.
        start_.decide(clash.empty());
        if (!clash.empty()) return {.clash = std::move(clash)};
        if (workers.empty()) convertFiles(converters_.front());
        reporter_.waitForAll();
        workers.clear();  // joins: every temporary file is gone or in place
        return {.failed = reporter_.failed(), .allDone = reporter_.allDone(), .clash = {}};
    }

private:
    // As many as the system gives, up to one for each converter; the ones that start share the
    // files. The look-ups need no large buffer: each worker starts on them at once.
    std::vector<std::jthread> startWorkers() {
        std::vector<std::jthread> workers;
        workers.reserve(converters_.size());
        try {
            for (FileConverter& converter : converters_) {
                workers.emplace_back([this, &converter] {
                    lookUpShare();
                    start_.lookedUp();
                    if (start_.waitForVerdict()) convertFiles(converter);
                });
            }
        } catch (const std::system_error&) {
            // The system gave fewer threads than asked.
        } catch (const std::bad_alloc&) {
            // So did the memory (a thread's stack, its state).
        }
        return workers;
    }

    // Where inputs' names lead (no output may replace one) and where outputs go (two that go to
    // one place are refused before anything is converted): looked up by the workers and the main
    // thread together, each taking the next file that none has taken.
    void lookUpShare() {
        OutputPlaces folders;
        for (std::size_t i; (i = nextLookUp_++) < total_;) {
            inputs_[i] = inputIdentity(options_.files[i]);
            places_[i] = folders.of(outputs_[i]);
        }
    }

    void convertFiles(FileConverter& converter) {
        while (!pendingSignal()) {
            const std::size_t i = nextFile_++;
            if (i >= total_) break;
            OutputResult result;
            const std::string* line = &result.failure;  // empty: converted or stopped
            try {
                result = converter.convert(options_.files[i], inputs_[i], outputs_[i]);
            } catch (const std::bad_alloc&) {
                converter.dropBuffers();
                line = &memoryLines_[i];
            }
            if (!line->empty() && !pendingSignal()) reporter_.failure(*line);
            reporter_.fileDone(result.stopped);
        }
    }

    const Options& options_;
    const std::vector<std::string>& outputs_;
    const std::size_t total_;
    std::vector<std::optional<FileIdentity>> inputs_;
    std::vector<std::optional<OutputPlace>> places_;
    std::vector<std::string> memoryLines_;
    Reporter reporter_;
    std::vector<FileConverter> converters_;
    BatchStart start_;
    std::atomic<std::size_t> nextLookUp_{0};
    std::atomic<std::size_t> nextFile_{0};
};

}  // namespace

int runConvertCommand(int argc, char** argv) {
    keepLargeAllocationsInTheHeap();
    Options options;
    if (const auto status = parseOptions(argc, argv, options)) return *status;
    const std::vector<std::string> outputs = outputNames(options);
    const BatchEnd end = Batch(options, outputs).run();
    if (!end.clash.empty()) {
        std::fputs(end.clash.c_str(), stderr);
        return 2;
    }
    // A signal that came once every output had its name stopped nothing: the run ends as it would
    // have without it. Otherwise the run dies of it.
    if (end.allDone) settleAfterLastOutput();
    if (const int signal = pendingSignal()) dieOfSignal(signal);
    const std::size_t failed = end.failed;
    // The summary: only when there is more than one line to sum up.
    const std::size_t total = options.files.size();
    if (total > 1) std::fprintf(stderr, "%zu converted, %zu failed\n", total - failed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace s2draw
