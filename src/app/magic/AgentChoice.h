#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assistant/AgentModels.h"
#include "model/MagicAgentKinds.h"

namespace lumivane {

class Preferences;

// An outside agent's models and the choice in effect, as the model and effort chips show them.
struct AgentChoice {
    std::vector<AgentModels::Option> options;
    std::string model;      // the chosen model's id; "" without options
    std::string effort;     // the chosen effort; "" without options
    std::string modelName;  // the chosen model's name; "Default" without options

    // The choice as the preferences hold it now ("magicModel.<kind>", "magicEffort.<kind>").
    static AgentChoice read(MagicAgentKind kind, const Preferences& preferences, const std::filesystem::path& home);
    // Stores a choice under those two keys.
    static void store(MagicAgentKind kind, const std::string& model, const std::string& effort, Preferences& preferences);
};

}  // namespace lumivane
