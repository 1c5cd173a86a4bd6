/*
 * Decides whether a result may go to an output name or to standard output, and whether two outputs
 * of one run would collide. A caller turns its input names into identities with inputIdentities
 * and hands that list to outputRefusal or standardOutputRefusal, which answer with a bare reason,
 * or with nothing when the write may go ahead. sharedOutput compares places instead of identities,
 * so it also catches two names whose files do not exist yet.
 */
#include "commands/OutputChecks.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "commands/Messages.h"
#include "platform/Terminal.h"

namespace s2draw {

namespace {

bool isAnInput(const std::optional<FileIdentity>& identity, std::span<const std::optional<FileIdentity>> inputs) {
    // The identity is tested first because two empty optionals compare equal: an output without
    // one would otherwise match an input that could not be looked up.
    return identity && std::find(inputs.begin(), inputs.end(), identity) != inputs.end();
}

// Equal for two names that one commit would put in one place. A name whose folder cannot be looked
// up is compared by its text: its write fails anyway, and says why.
std::string placeKey(const std::string& output, const std::optional<OutputPlace>& place) {
    if (place) {
        // Folder inode 42 on device 8 with the name a.png gives "place 8:42/a.png"; the first word
        // keeps such a key apart from one made of text.
        return "place " + std::to_string(place->folder.device) + ":" + std::to_string(place->folder.inode) + "/" +
               place->name;
    }
    return "text " + std::filesystem::path(output).lexically_normal().string();
}

}  // namespace

std::vector<std::optional<FileIdentity>> inputIdentities(std::span<const std::string> inputs) {
    std::vector<std::optional<FileIdentity>> identities;
    identities.reserve(inputs.size());
    for (const std::string& input : inputs) {
        if (!input.empty()) identities.push_back(inputIdentity(input));
    }
    return identities;
}

std::optional<FileIdentity> inputIdentity(const std::string& input) {
    return input == StandardStreamName ? identityOf(STDIN_FILENO) : identityOf(input);
}

std::optional<std::string> outputRefusal(const std::string& output, bool replace, bool force,
                                         std::span<const std::optional<FileIdentity>> inputs) {
    const NameFacts facts = lookUpName(output);
    switch (facts.use) {
        case NameUse::Free: return std::nullopt;
        case NameUse::Other: return std::string(OutputNotAFile);
        case NameUse::File: break;
    }
    // This comes before replace and force are looked at, so neither of them waives it.
    if (isAnInput(facts.identity, inputs)) return std::string(OutputIsAnInput);
    if (!replace) return std::string(OutputExists);
    if (facts.names > 1 && !force) return std::string(OutputHasOtherNames);
    return std::nullopt;
}

std::optional<std::string> standardOutputRefusal(bool force, std::string_view holds,
                                                 std::span<const std::optional<FileIdentity>> inputs) {
    if (isAnInput(identityOf(STDOUT_FILENO), inputs)) return std::string(StandardOutputIsAnInput);
    if (!force && Terminal::attach(STDOUT_FILENO)) return standardOutputIsATerminal(holds);
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> sharedOutput(std::span<const std::string> outputs,
                                                                 std::span<const std::optional<OutputPlace>> places) {
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // emplace leaves an existing key as it is, so at->second is still the earlier index: keys
        // A, B, A give the pair 0 and 2. places needs an entry for each output.
        const auto [at, fresh] = seen.emplace(placeKey(outputs[i], places[i]), i);
        if (!fresh) return std::pair{at->second, i};
    }
    return std::nullopt;
}

}  // namespace s2draw
