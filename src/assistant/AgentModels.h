#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/MagicAgentKinds.h"

namespace lumivane {

class Preferences;

// The models each outside agent is offered, the person's choice of model and reasoning effort, and the
// texts naming that choice. Claude's models are fixed; ChatGPT's are the fixed candidates that the Codex
// tool's own models cache ("<home>/.codex/models_cache.json") lists, with the efforts it gives them (all
// four candidates with the fallback efforts when there is no usable cache). The cache is read afresh at
// every call, so a change made by the Codex tool shows at the next redraw. A stored choice that is no
// longer offered is read past, never rewritten. Preferences "magicModel.<kind>" and
// "magicEffort.<kind>" hold the choice as text; any other type reads as empty. Main thread.
struct AgentModels {
    struct Option {
        std::string id;  // handed to the agent's command-line tool
        std::string name;
        std::string blurb;
        std::vector<std::string> efforts;
        std::string defaultEffort;

        friend bool operator==(const Option&, const Option&) = default;
    };
    // Slug -> the cache's whole entry for that model; a later entry of the same slug wins.
    using CodexModels = std::map<std::string, nlohmann::json, std::less<>>;

    // The largest models cache read; a bigger file reads as malformed.
    static constexpr std::size_t largestCodexCache = 16 * 1024 * 1024;

    // The cache's entries; empty for a missing, unreadable or malformed file (one that nests deeper
    // than any JSON the program reads, or is bigger than `largestCodexCache`, included).
    static CodexModels readCodexModels(const std::filesystem::path& home);
    // One ChatGPT candidate as offered: none when the cache has entries but not this one. Its efforts
    // come from the entry's "supported_reasoning_levels" without "ultra" (low…xhigh when it has none),
    // its default from "default_reasoning_level" ("medium" without), unchecked against the efforts.
    static std::optional<Option> codexOption(std::string_view id, std::string_view name, const CodexModels& models);

    static std::vector<Option> modelOptions(MagicAgentKind kind, const std::filesystem::path& home);
    // The stored model when offered, else the first option's id; "" without options.
    static std::string chosenModel(MagicAgentKind kind, const Preferences& preferences, const std::filesystem::path& home);
    // The stored effort when the chosen model accepts it, else its default; "" without options.
    static std::string chosenEffort(MagicAgentKind kind, const Preferences& preferences, const std::filesystem::path& home);
    // The chosen option's name; the id itself when not offered; "Default" when there is none.
    static std::string chosenModelName(MagicAgentKind kind, const Preferences& preferences,
                                       const std::filesystem::path& home);
    // "Opus 5.5 · High": the model's name and, when there is one, the effort's.
    static std::string runDetailText(MagicAgentKind kind, const Preferences& preferences,
                                     const std::filesystem::path& home);
    // "Extra high" for "xhigh"; any other effort with its first letter upper-cased ("max" → "Max").
    static std::string effortName(std::string_view effort);
};

}  // namespace lumivane
