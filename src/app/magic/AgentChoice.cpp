/*
 * Gathers an agent's models and current choice into one struct, and writes a picked model and
 * effort back under keys ending in the agent's raw value.
 */
#include "app/magic/AgentChoice.h"

#include "platform/prefs/Preferences.h"

namespace lumivane {

AgentChoice AgentChoice::read(MagicAgentKind kind, const Preferences& preferences, const std::filesystem::path& home) {
    // Filled by position: three of the fields are strings, so swapped calls would still compile.
    return {AgentModels::modelOptions(kind, home), AgentModels::chosenModel(kind, preferences, home),
            AgentModels::chosenEffort(kind, preferences, home), AgentModels::chosenModelName(kind, preferences, home)};
}

void AgentChoice::store(MagicAgentKind kind, const std::string& model, const std::string& effort,
                        Preferences& preferences) {
    const std::string raw(rawValue(kind));
    preferences.set("magicModel." + raw, model);
    preferences.set("magicEffort." + raw, effort);
}

}  // namespace lumivane
