/*
 * Defines the command-line options that several commands take, binding each to a variable of the
 * caller, which must live until the parsing is done. The helpers leave it to the caller to add
 * what differs, such as whether an output is required.
 */
#include "commands/SharedOptions.h"

#include <algorithm>

#include "commands/OutputChecks.h"

namespace s2draw {

std::optional<RawKind> rawKindNamed(std::string_view name) {
    if (name == "gray") return RawKind::Gray8;
    if (name == "rgb") return RawKind::Rgb24;
    return std::nullopt;
}

std::optional<std::string> standardInputTakenTwice(const std::vector<std::string>& inputs) {
    if (std::count(inputs.begin(), inputs.end(), StandardStreamName) < 2) return std::nullopt;
    return "standard input (-) can be only one of the inputs";
}

void addPictureArgument(CLI::App& app, std::string& picture) {
    app.add_option("PICTURE", picture, "A 512 x 512 PNG (indexed, grayscale or RGB), or a RAW with --raw\n(- for standard input)")
        ->required()
        ->type_name("");
}

void addRawOption(CLI::App& app, std::optional<RawKind>& raw) {
    // The check runs before the function, so rawKindNamed sees just the two listed names. Keep
    // both lists alike: a name added here alone would pass the check and leave raw empty, as if
    // --raw had not been given.
    app.add_option_function<std::string>(
           "--raw", [&raw](const std::string& name) { raw = rawKindNamed(name); },
           "PICTURE is a RAW of the dialogue's layouts:\ngray (512-byte leading area) or rgb (1538)")
        ->check(CLI::IsMember({"gray", "rgb"}))
        ->type_name("KIND");
}

// The option is returned so that a caller can go on with it: exports make it required, text makes
// --in-place exclude it.
CLI::Option* addOutputOption(CLI::App& app, std::string& output, const std::string& help) {
    return app.add_option("-o", output, help)->type_name("FILE");
}

void addForceFlag(CLI::App& app, bool& force, const std::string& help) { app.add_flag("--force", force, help); }

void addQuietFlag(CLI::App& app, bool& quiet, const std::string& help) { app.add_flag("-q,--quiet", quiet, help); }

}  // namespace s2draw
