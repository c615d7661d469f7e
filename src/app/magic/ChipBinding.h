#pragma once

#include <filesystem>

namespace lumivane {

class EffortChip;
class ModelChip;
class Preferences;

// Until the session object carries the agent's choice: both chips read it from the preferences, and
// what the person chooses in either is stored there and shown again by both. Main thread.
void bindChipsToPreferences(ModelChip& model, EffortChip& effort, Preferences& preferences,
                            std::filesystem::path home);

}  // namespace lumivane
