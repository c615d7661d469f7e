#pragma once

#include <filesystem>
#include <string_view>

namespace lumivane::AppPaths {

// Where the program keeps its files. Setting LUMIVANE_HOME (to a non-empty path) moves everything under
// that folder, which tests and portable set-ups use; otherwise the XDG locations apply. The environment is
// read on every call.

// $LUMIVANE_HOME/data, else $XDG_DATA_HOME/Lumivane (usually ~/.local/share/Lumivane). Made on demand.
std::filesystem::path applicationSupportFolder();

// A folder inside applicationSupportFolder() such as "Waveforms" or "Recovery", made on demand together
// with any missing parents. If it can't be made, the path is returned anyway and a later write reports it.
std::filesystem::path applicationSupportSubfolder(std::string_view name);

// Where applicationSupportSubfolder(name) is, without making anything: for reads that may find nothing,
// which then cost no look at the folders.
std::filesystem::path applicationSupportSubfolderPath(std::string_view name);

// $LUMIVANE_HOME/config, else $XDG_CONFIG_HOME/Lumivane (usually ~/.config/Lumivane). Not made here;
// Preferences makes it when it first saves.
std::filesystem::path preferencesFolder();

// preferencesFolder()/preferences.json
std::filesystem::path preferencesFile();

}  // namespace lumivane::AppPaths
