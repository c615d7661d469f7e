// The one-time move from the earlier product's settings and working folder.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/EarlierProductMigration.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// fails when the file is missing.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing parent folders and replaces earlier content. The stream is a temporary, closed
// at the end of the statement, so the migration sees the full text.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class MigrationTest : public ::testing::Test {
protected:
    // Declared before places, whose initialiser builds its paths from it; members are initialised
    // in the order they are declared.
    TempFolder folder;
    MigrationPlaces places{folder / "config/Lumivane/preferences.json", folder / "config/Sorrelwick/preferences.json",
                           folder / "data/Lumivane", folder / "data/Sorrelwick"};

    // The recovery file carries the earlier extension, while the test looks for Untitled.lumi, so
    // the move has to rename it too.
    void earlierFolder() {
        write(places.earlierData / "Recovery/Untitled.vantrix", "{}");
        write(places.earlierData / "Waveforms/a.wave", "w");
    }
    // Named differently from the earlier folder's waveform, so a merge would show as a second file
    // and not be hidden by an overwrite.
    void currentFolder() { write(places.data / "Waveforms/b.wave", "ours"); }
};

TEST_F(MigrationTest, TheWorkingFolderMovesOnlyWhenItIsTheOnlyOne) {
    struct Case {
        const char* name;
        bool earlier, current;
        bool recovered;  // "Recovery/Untitled.lumi" in our folder afterwards
    };
    const Case cases[] = {{"earlier folder only", true, false, true},
                          {"both", true, true, false},
                          {"neither", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so both working folders go before each; otherwise the
        // folder moved in the first case would count as a current one in the next.
        fs::remove_all(folder / "data");
        if (c.earlier) earlierFolder();
        if (c.current) currentFolder();
        migrateFromEarlierProduct(places);
        EXPECT_EQ(fs::exists(places.data / "Recovery/Untitled.lumi"), c.recovered);
        // The earlier folder remains just where it existed and was not moved: with both present it
        // stays, moved it is gone, and with neither it is not created.
        EXPECT_EQ(fs::exists(places.earlierData), c.earlier && !c.recovered);
        if (c.current) {
            EXPECT_EQ(bytesOf(places.data / "Waveforms/b.wave"), "ours");  // nothing merged
            EXPECT_FALSE(fs::exists(places.data / "Waveforms/a.wave"));
        }
        if (c.recovered) {
            EXPECT_EQ(bytesOf(places.data / "Waveforms/a.wave"), "w");
        }
    }
}

TEST_F(MigrationTest, EarlierPreferencesAreCopiedWholeOnlyOverEmptyOnes) {
    // The text holds no path to rewrite, and its spacing is part of the check: the copy must match
    // byte for byte, not merely hold the same values.
    const std::string earlier = "{\n  \"autosave\": false,\n  \"appearance\": \"amber\"\n}\n";
    struct Case {
        const char* name;
        std::optional<std::string> ours;  // none: no file
        bool copied;
    };
    const Case cases[] = {{"ours missing", std::nullopt, true},
                          {"ours empty", "{}", true},
                          {"ours blank", "  \n", true},
                          {"ours non-empty", "{\"thumbnails\": true}", false},
                          {"ours unreadable", "{not json", false}};
    write(places.earlierPreferences, earlier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(places.preferences);
        if (c.ours) write(places.preferences, *c.ours);
        migrateFromEarlierProduct(places);
        // The optional is read only for cases that expect no copy. A new case without a file of
        // ours must therefore expect a copy, or this would read an empty optional.
        EXPECT_EQ(bytesOf(places.preferences), c.copied ? earlier : *c.ours);
    }

    // Earlier preferences bigger than any settings file the program reads are left where they are.
    write(places.earlierPreferences, "{\"padding\": \"" + std::string(16 * 1024 * 1024, 'p') + "\"}");
    // The last case left a file of ours that would block a copy by itself. It is removed so that
    // the size alone decides: 16 MiB of padding plus 15 characters around it, 16777231 bytes.
    fs::remove(places.preferences);
    migrateFromEarlierProduct(places);
    EXPECT_FALSE(fs::exists(places.preferences));

    // With only our own (or no earlier preferences at all) nothing changes.
    fs::remove(places.earlierPreferences);
    fs::remove(places.preferences);
    migrateFromEarlierProduct(places);
    EXPECT_FALSE(fs::exists(places.preferences));
}

TEST_F(MigrationTest, StoredPathsIntoTheEarlierFolderFollowTheMove) {
    earlierFolder();
    // No such project is on disk, as earlierFolder() writes only the recovery file and a waveform.
    // The stored text alone decides whether a path is rewritten.
    const std::string inside = (places.earlierData / "Projects/Trip.vantrix").string();
    {
        // The inner scope ends this object before the migration runs, so the two never work on the
        // file at the same time.
        Preferences earlier(places.earlierPreferences);
        earlier.set("lastSession", inside);
        earlier.set("recoveryFor", inside);
        earlier.set("recentDocuments", std::vector<std::string>{inside, "/elsewhere/Other.lumi"});
    }
    migrateFromEarlierProduct(places);
    Preferences ours(places.preferences);
    // Only the folder part changes. The project keeps its earlier extension here, unlike the
    // recovery file, and a path outside the folder is left as it was.
    const std::string moved = (places.data / "Projects/Trip.vantrix").string();
    EXPECT_EQ(ours.stringValue("lastSession"), moved);
    EXPECT_EQ(ours.stringValue("recoveryFor"), moved);
    EXPECT_EQ(ours.stringListValue("recentDocuments"), (std::vector<std::string>{moved, "/elsewhere/Other.lumi"}));
}

TEST_F(MigrationTest, NothingMigratesWithAHomeOfItsOwn) {
    // The tests run with LUMIVANE_HOME set, as self-checks do.
    ASSERT_NE(std::getenv("LUMIVANE_HOME"), nullptr);
    // Without places there is nothing to hand to migrateFromEarlierProduct(), so a run with its
    // own home leaves the user's real folders alone.
    EXPECT_EQ(MigrationPlaces::forThisUser(), std::nullopt);
}

}  // namespace
}  // namespace lumivane
