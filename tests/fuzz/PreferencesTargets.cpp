// The settings file, as whatever a damaged disk, another version or a person's editor left in it.
#include <fstream>

#include <nlohmann/json.hpp>

#include "FuzzHome.h"
#include "FuzzTargets.h"
#include "model/JsonDepth.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutAction.h"
#include "settings/ShortcutStore.h"

namespace lumivane::fuzz {

namespace {

std::filesystem::path settingsFile(std::string_view bytes) {
    const auto file = FuzzHome::freshFolder("settings") / "preferences.json";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace

// Every key the file holds is read as each type; a change is then saved, and a store reading the file
// afresh finds the change and every key it had.
void preferencesFile(std::string_view bytes) {
    const auto file = settingsFile(bytes);
    const auto parsed = nlohmann::json::parse(bytes, nullptr, false);
    std::vector<std::string> keys;
    // Text nested deeper than the limit is a damaged file to the store, whatever a parser without the limit
    // makes of it.
    if (parsed.is_object() && jsonNestsWithin(bytes))
        for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    Preferences preferences(file);
    for (const std::string& key : keys) {
        require(preferences.contains(key), "preferences", "every key of the file is there");
        (void)preferences.boolValue(key);
        (void)preferences.integerValue(key);
        (void)preferences.doubleValue(key);
        (void)preferences.stringValue(key);
        (void)preferences.stringListValue(key);
        (void)preferences.jsonValue(key);
    }
    preferences.set("fuzzChange", std::int64_t{7});
    require(preferences.integerValue("fuzzChange") == 7, "preferences", "a change is kept");
    if (preferences.lastError()) return;  // a file it could not read is left alone
    Preferences again(file);
    require(again.integerValue("fuzzChange") == 7, "preferences", "a change is saved");
    for (const std::string& key : keys) require(again.contains(key), "preferences", "a save keeps every key");
}

// The "shortcuts" setting holds the bytes: what the store takes survives a save and a fresh read.
void savedShortcuts(std::string_view bytes) {
    std::string text = "{\"shortcuts\": ";
    text.append(bytes);
    text += "}";
    const auto file = settingsFile(text);
    ShortcutStore::Changes taken;
    {
        Preferences preferences(file);
        ShortcutStore store(preferences);
        taken = store.changed();
        for (const ShortcutAction action : allShortcutActions()) {
            for (const KeyCombo& combo : store.combos(action)) (void)store.action(combo);
            (void)store.keyboardShortcut(action);
        }
        store.save();
    }
    Preferences preferences(file);
    ShortcutStore store(preferences);
    require(store.changed() == taken, "saved shortcuts", "what was taken is saved and read back the same");
}

}  // namespace lumivane::fuzz
