/*
 * Moves an earlier installation's preference file and working folder to the current names, using
 * only file operations that swallow their errors. The preferences are copied first and the folder
 * is renamed second, because the second step then rewrites paths stored in the preference file
 * that the first may just have put in place. Both steps work from one MigrationPlaces, which
 * forThisUser builds from the standard folders, or which a caller passes in directly. A check that
 * fails is taken as a reason to leave things as they are.
 */
#include "app/EarlierProductMigration.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/PreferenceKeys.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

constexpr const char* earlierName = "Sorrelwick";
constexpr const char* currentName = "Lumivane";

// The earlier product's settings are read like any file another program wrote: whole, up to the size
// of the largest settings file the preferences read; anything bigger can't be read.
constexpr std::size_t largestSettingsFile = 16 * 1024 * 1024;

std::optional<std::string> readFile(const fs::path& file) {
    auto text = readWholeFile(file, largestSettingsFile);
    if (!text) return std::nullopt;
    return std::move(*text);
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Missing, blank or an object without keys; a file that can't be read or parsed is not empty.
bool isEmptyPreferenceFile(const fs::path& file) {
    std::error_code error;
    // A file that is surely missing gives false with no error, so it counts as empty. If the check
    // itself fails, error is set and the answer is "not empty", which keeps migratePreferences
    // from writing over a file it couldn't look at.
    if (!fs::exists(file, error)) return !error;
    const auto text = readFile(file);
    if (!text) return false;
    if (isBlank(*text)) return true;
    const auto parsed = parseOutsideJson(*text);
    // Only an object without keys passes. An array such as [] is not an object, so a file holding
    // one is kept.
    return parsed.is_object() && parsed.empty();
}

// The file's bytes when it is a JSON object with at least one key.
std::optional<std::string> nonEmptyPreferences(const fs::path& file) {
    auto text = readFile(file);
    if (!text) return std::nullopt;
    const auto parsed = parseOutsideJson(*text);
    if (!parsed.is_object() || parsed.empty()) return std::nullopt;
    // The text as read is returned, not the parsed value written out again, so the copy keeps the
    // key order and spacing.
    return text;
}

void migratePreferences(const MigrationPlaces& places) {
    if (!isEmptyPreferenceFile(places.preferences)) return;
    const auto earlier = nonEmptyPreferences(places.earlierPreferences);
    if (!earlier) return;
    std::error_code ignored;
    // An error here needs no branch of its own: without the folder the write below has nowhere to
    // go, and the preferences stay as they were.
    fs::create_directories(places.preferences.parent_path(), ignored);
    (void)writeFileAtomically(places.preferences, *earlier);
}

// A stored path inside the earlier working folder, moved into ours; none for any other path.
std::optional<std::string> movedPath(const std::string& stored, const MigrationPlaces& places) {
    const fs::path path(stored);
    // The paths are compared part by part, not as strings. With the earlier folder /d/Sorrelwick,
    // the stored /d/Sorrelwick/a/b.lumi matches it whole and leaves a/b.lumi, which gives
    // /d/Lumivane/a/b.lumi. /d/Sorrelwick2/b.lumi differs in its second folder and gives none.
    const auto [earlierEnd, pathAt] = std::mismatch(places.earlierData.begin(), places.earlierData.end(),
                                                    path.begin(), path.end());
    // The second test covers an empty earlier folder, which would otherwise match as the start of
    // any path.
    if (earlierEnd != places.earlierData.end() || pathAt == path.begin()) return std::nullopt;
    fs::path moved = places.data;
    for (auto part = pathAt; part != path.end(); ++part) moved /= *part;
    return moved.string();
}

void followMovedPaths(const MigrationPlaces& places) {
    std::error_code error;
    if (!fs::exists(places.preferences, error)) return;
    Preferences preferences(places.preferences);
    for (const char* key : {PreferenceKeys::lastSession, PreferenceKeys::recoveryFor})
        if (const auto stored = preferences.stringValue(key))
            if (const auto moved = movedPath(*stored, places)) preferences.set(key, *moved);
    if (auto recent = preferences.stringListValue(PreferenceKeys::recentDocuments)) {
        bool changed = false;
        for (std::string& path : *recent)
            if (const auto moved = movedPath(path, places)) {
                path = *moved;
                changed = true;
            }
        // The list is set again only if at least one entry was moved; entries from outside the
        // earlier folder keep their text and their place.
        if (changed) preferences.set(PreferenceKeys::recentDocuments, std::move(*recent));
    }
}

void migrateWorkingFolder(const MigrationPlaces& places) {
    std::error_code error;
    const bool earlierExists = fs::exists(places.earlierData, error);
    // Each exists call sets or clears error, so it is tested after both. An unanswered question
    // about either folder stops the move.
    if (error || !earlierExists || fs::exists(places.data, error) || error) return;
    fs::create_directories(places.data.parent_path(), error);
    // The rename moves the whole folder at once. If it fails, the function returns before any
    // stored path is changed, so the preferences still point to where the files are.
    fs::rename(places.earlierData, places.data, error);
    if (error) return;
    const fs::path recovery = places.data / "Recovery";
    // A failure here, as when there is no recovery file, doesn't stop the work: the folder has
    // already moved, so the stored paths must follow it.
    fs::rename(recovery / "Untitled.vantrix", recovery / "Untitled.lumi", error);
    followMovedPaths(places);
}

fs::path standardFolder(QStandardPaths::StandardLocation location) {
    return QFile::encodeName(QStandardPaths::writableLocation(location)).toStdString();
}

}  // namespace

std::optional<MigrationPlaces> MigrationPlaces::forThisUser() {
    const char* home = std::getenv("LUMIVANE_HOME");
    // A variable that is set but empty counts as not set.
    if (home && *home) return std::nullopt;
    const fs::path config = standardFolder(QStandardPaths::GenericConfigLocation);
    const fs::path data = standardFolder(QStandardPaths::GenericDataLocation);
    // Qt gives an empty string for a location it can't determine. Joining names to that would make
    // paths relative to the current directory, so there are no places then.
    if (config.empty() || data.empty()) return std::nullopt;
    return MigrationPlaces{config / currentName / "preferences.json", config / earlierName / "preferences.json",
                           data / currentName, data / earlierName};
}

void migrateFromEarlierProduct(const MigrationPlaces& places) {
    // The order matters: followMovedPaths, called at the end of the second step, needs the
    // preferences that this step copies.
    migratePreferences(places);
    migrateWorkingFolder(places);
}

void migrateFromEarlierProduct() {
    if (const auto places = MigrationPlaces::forThisUser()) migrateFromEarlierProduct(*places);
}

}  // namespace lumivane
