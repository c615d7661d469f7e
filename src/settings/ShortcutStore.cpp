#include "settings/ShortcutStore.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

bool isPlaybackOrTools(ShortcutAction action) {
    const ShortcutGroup g = group(action);
    return g == ShortcutGroup::playback || g == ShortcutGroup::tools;
}

// An array of well-formed combos, or none.
std::optional<std::vector<KeyCombo>> combosFromJson(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<KeyCombo> combos;
    for (const auto& element : value) {
        auto combo = KeyCombo::fromJson(element);
        if (!combo) return std::nullopt;
        combos.push_back(std::move(*combo));
    }
    return combos;
}

}  // namespace

ShortcutStore& ShortcutStore::shared() {
    static ShortcutStore* instance = new ShortcutStore(Preferences::shared());  // lives as long as the program
    return *instance;
}

ShortcutStore::ShortcutStore(Preferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    load();
    refreshCurrent();
}

void ShortcutStore::refreshCurrent() {
    for (const ShortcutAction action : allShortcutActions()) {
        const auto entry = changed_.find(action);
        current_[static_cast<std::size_t>(action)] = entry != changed_.end() ? &entry->second : &defaultCombos(action);
    }
}

void ShortcutStore::load() {
    const auto stored = preferences_.jsonValue(preferenceKey);
    if (!stored) return;
    std::vector<std::string> dropped;
    if (!stored->is_object()) {
        dropped.push_back("(the whole value)");
    } else {
        for (const auto& [name, value] : stored->items()) {
            const auto action = shortcutActionFromRaw(name);
            auto combos = combosFromJson(value);
            if (action && combos)
                changed_[*action] = std::move(*combos);
            else
                dropped.push_back(name);
        }
    }
    if (dropped.empty()) return;
    std::string names;
    for (const auto& name : dropped) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "Lumivane: ignored saved shortcuts that could not be read: %s\n", names.c_str());
}

void ShortcutStore::setChanged(Changes changes) {
    changed_ = std::move(changes);
    save();
}

void ShortcutStore::setCombos(ShortcutAction action, std::vector<KeyCombo> combos) {
    changed_[action] = std::move(combos);
    save();
}

void ShortcutStore::resetAction(ShortcutAction action) {
    changed_.erase(action);
    save();
}

void ShortcutStore::setRecording(std::optional<ShortcutAction> action) {
    recording_ = action;
    emit recordingChanged();
}

const std::vector<KeyCombo>& ShortcutStore::combos(ShortcutAction action) const {
    return *current_[static_cast<std::size_t>(action)];
}

std::optional<ShortcutAction> ShortcutStore::action(const KeyCombo& combo) const {
    for (const ShortcutAction candidate : allShortcutActions()) {
        const auto& list = combos(candidate);
        if (std::find(list.begin(), list.end(), combo) != list.end()) return candidate;
    }
    return std::nullopt;
}

std::optional<ShortcutAction> ShortcutStore::assign(const KeyCombo& combo, ShortcutAction target) {
    std::optional<ShortcutAction> lost;
    for (const ShortcutAction other : allShortcutActions()) {
        if (other == target) continue;
        const auto& list = combos(other);
        if (std::find(list.begin(), list.end(), combo) == list.end()) continue;
        std::vector<KeyCombo> kept;
        std::copy_if(list.begin(), list.end(), std::back_inserter(kept),
                     [&](const KeyCombo& held) { return held != combo; });
        changed_[other] = std::move(kept);
        lost = other;
    }
    changed_[target] = {combo};
    save();
    return lost;
}

void ShortcutStore::restoreDefaults() {
    changed_.clear();
    save();
}

bool ShortcutStore::isChanged(ShortcutAction action) const { return changed_.count(action) > 0; }

void ShortcutStore::save() {
    refreshCurrent();
    if (changed_.empty()) {
        preferences_.remove(preferenceKey);
    } else {
        nlohmann::json stored = nlohmann::json::object();
        for (const auto& [action, list] : changed_) {
            nlohmann::json combos = nlohmann::json::array();
            for (const auto& combo : list) combos.push_back(combo.toJson());
            stored[std::string(rawValue(action))] = std::move(combos);
        }
        preferences_.setJson(preferenceKey, std::move(stored));
    }
    emit changedChanged();
}

std::optional<QKeySequence> ShortcutStore::keyboardShortcut(ShortcutAction action) const {
    const auto& list = combos(action);
    if (list.empty()) return std::nullopt;
    const KeyCombo& first = list.front();
    if (first.command || first.option || first.control) return first.keyboardShortcut();
    if (!first.isSingleCharacter()) return std::nullopt;
    return first.keyboardShortcut();
}

bool ShortcutStore::isPlainMenuKey(const KeyCombo& combo) const {
    if (combo.command || combo.control) return false;
    for (const ShortcutAction candidate : allShortcutActions()) {
        if (isPlaybackOrTools(candidate)) continue;
        const auto& list = combos(candidate);
        if (list.empty()) continue;
        const KeyCombo& first = list.front();
        if (!first.command && !first.control && first.key == combo.key && first.shift == combo.shift &&
            first.option == combo.option)
            return true;
    }
    return false;
}

}  // namespace lumivane
