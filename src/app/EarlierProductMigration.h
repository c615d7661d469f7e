#pragma once

#include <filesystem>
#include <optional>

namespace lumivane {

// The one-time move from the program's earlier name, "Sorrelwick", run at every launch before anything
// reads a preference or a cache. Each step acts at most once, being guarded by the state it creates.
//
//   preferences   $XDG_CONFIG_HOME/Sorrelwick/preferences.json is copied whole, unchanged, to ours when
//                 ours is missing or empty ("{}" or blank) and the earlier one holds at least one key;
//                 a preference file of ours that can't be read counts as not empty (it is never replaced)
//   working files $XDG_DATA_HOME/Sorrelwick is moved to $XDG_DATA_HOME/Lumivane when only the earlier
//                 folder exists; then its "Recovery/Untitled.vantrix" becomes "Recovery/Untitled.lumi",
//                 and the stored paths that pointed into the earlier folder ("lastSession",
//                 "recoveryFor", the recent documents) are changed to point into the moved one. With
//                 both folders, or neither, nothing changes; nothing is merged.
//
// Nothing migrates while LUMIVANE_HOME is set (tests and self-checks keep to their own folders).
// Failures are not reported and never stop the launch.
struct MigrationPlaces {
    std::filesystem::path preferences;         // ours
    std::filesystem::path earlierPreferences;  // the earlier product's
    std::filesystem::path data;                // our working folder
    std::filesystem::path earlierData;         // the earlier product's working folder

    // This user's places; none while LUMIVANE_HOME is set.
    static std::optional<MigrationPlaces> forThisUser();
};

void migrateFromEarlierProduct(const MigrationPlaces& places);
// For this user (nothing while LUMIVANE_HOME is set). Run once the application object exists, before
// anything reads a preference.
void migrateFromEarlierProduct();

}  // namespace lumivane
