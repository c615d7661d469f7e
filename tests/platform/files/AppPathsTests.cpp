/*
 * Checks which folders AppPaths answers for given environment variables, and that data folders
 * exist once they have been asked for. The tests point the variables into temporary folders, so
 * the answers can be compared with known paths.
 */
#include "platform/files/AppPaths.h"

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ScopedEnv.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

TEST(AppPaths, LumivaneHomeRedirectsDataAndPreferences) {
    TempFolder home;
    TempFolder xdg;  // must be ignored while LUMIVANE_HOME is set
    ScopedEnv data("XDG_DATA_HOME", (xdg / "data").string());
    ScopedEnv config("XDG_CONFIG_HOME", (xdg / "config").string());
    ScopedEnv lumivane("LUMIVANE_HOME", home.path().string());

    EXPECT_EQ(AppPaths::applicationSupportFolder(), home / "data");
    EXPECT_TRUE(fs::is_directory(home / "data"));
    EXPECT_EQ(AppPaths::applicationSupportSubfolder("Waveforms"), home / "data" / "Waveforms");
    EXPECT_TRUE(fs::is_directory(home / "data" / "Waveforms"));
    EXPECT_EQ(AppPaths::preferencesFolder(), home / "config");
    EXPECT_EQ(AppPaths::preferencesFile(), home / "config" / "preferences.json");
    // Still empty after all the calls above, so no folder was made under the XDG paths even in
    // passing.
    EXPECT_TRUE(xdg.entries().empty());
}

TEST(AppPaths, WithoutLumivaneHomeTheXdgFoldersAreUsed) {
    TempFolder xdg;
    ScopedEnv data("XDG_DATA_HOME", (xdg / "data").string());
    ScopedEnv config("XDG_CONFIG_HOME", (xdg / "config").string());
    // An empty LUMIVANE_HOME counts as unset. The XDG folders are shared with other programs, so a
    // Lumivane folder is added below them; under LUMIVANE_HOME the data and config folders sit
    // directly in the home.
    for (const std::optional<std::string>& home : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        SCOPED_TRACE(home ? "LUMIVANE_HOME empty" : "LUMIVANE_HOME unset");
        ScopedEnv lumivane("LUMIVANE_HOME", home);

        EXPECT_EQ(AppPaths::applicationSupportSubfolder("Recovery"), xdg / "data" / "Lumivane" / "Recovery");
        EXPECT_TRUE(fs::is_directory(xdg / "data" / "Lumivane" / "Recovery"));
        EXPECT_EQ(AppPaths::preferencesFile(), xdg / "config" / "Lumivane" / "preferences.json");
    }
}

TEST(AppPaths, AFolderThatCannotBeMadeStillYieldsItsPath) {
    TempFolder home;
    // A file in the way makes creating the folder fail even for root, which permission bits would
    // not. The stream is a temporary, so the file is closed before the next line.
    std::ofstream(home / "data") << "a file where the folder should be";
    ScopedEnv lumivane("LUMIVANE_HOME", home.path().string());

    // The failure shows neither as an exception nor as an empty path, so callers first meet it
    // when they use the folder.
    EXPECT_EQ(AppPaths::applicationSupportSubfolder("Waveforms"), home / "data" / "Waveforms");
    EXPECT_TRUE(fs::is_regular_file(home / "data"));
}

}  // namespace
}  // namespace lumivane
