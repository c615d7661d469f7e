#include "settings/KeyCombo.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumivane {

namespace {

struct NamedKey {
    std::string_view name;
    Qt::Key qtKey;
    const char* shown;
};

// The bindable keys that make no character, with the Qt key that stands for each and how it is shown.
constexpr std::array<NamedKey, 13> namedKeys{{
    {"space", Qt::Key_Space, "Space"},
    {"delete", Qt::Key_Backspace, "Backspace"},
    {"forwardDelete", Qt::Key_Delete, "Delete"},
    {"left", Qt::Key_Left, "\u2190"},
    {"right", Qt::Key_Right, "\u2192"},
    {"up", Qt::Key_Up, "\u2191"},
    {"down", Qt::Key_Down, "\u2193"},
    {"home", Qt::Key_Home, "Home"},
    {"end", Qt::Key_End, "End"},
    {"return", Qt::Key_Return, "Return"},
    {"tab", Qt::Key_Tab, "Tab"},
    {"pageUp", Qt::Key_PageUp, "Page Up"},
    {"pageDown", Qt::Key_PageDown, "Page Down"},
}};

const NamedKey* namedKey(std::string_view name) {
    for (const auto& entry : namedKeys)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::optional<std::string_view> nameOfQtKey(int key) {
    if (key == Qt::Key_Enter) return "return";  // the keypad's Enter
    for (const auto& entry : namedKeys)
        if (entry.qtKey == key) return entry.name;
    return std::nullopt;
}

}  // namespace

bool KeyCombo::isSingleCharacter() const {
    // Count the bytes that start a UTF-8 sequence.
    const auto starts = std::count_if(key.begin(), key.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return starts == 1;
}

std::optional<KeyCombo> KeyCombo::fromEvent(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Escape || key == 0 || key == Qt::Key_unknown) return std::nullopt;

    const Qt::KeyboardModifiers modifiers = event.modifiers();
    KeyCombo combo;
    combo.command = modifiers.testFlag(Qt::ControlModifier);
    combo.shift = modifiers.testFlag(Qt::ShiftModifier);
    combo.option = modifiers.testFlag(Qt::AltModifier);
    combo.control = modifiers.testFlag(Qt::MetaModifier);

    if (key == Qt::Key_Backtab) {
        combo.key = "tab";
        combo.shift = true;
        return combo;
    }
    if (const auto name = nameOfQtKey(key)) {
        combo.key = std::string(*name);
        return combo;
    }
    // Qt's keys at and above this mark are function, modifier and media keys: they make no character.
    if (key >= Qt::Key_Escape) return std::nullopt;
    const char32_t character = static_cast<char32_t>(key);
    combo.key = QString::fromUcs4(&character, 1).toLower().toStdString();
    return combo;
}

std::optional<QKeySequence> KeyCombo::keyboardShortcut() const {
    int qtKey = 0;
    if (const NamedKey* named = namedKey(key)) {
        qtKey = named->qtKey;
    } else if (isSingleCharacter()) {
        // Qt names a letter's key by its upper-case form.
        qtKey = static_cast<int>(QChar::toUpper(QString::fromStdString(key).toUcs4().front()));
    } else {
        return std::nullopt;
    }
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, command);
    modifiers.setFlag(Qt::ShiftModifier, shift);
    modifiers.setFlag(Qt::AltModifier, option);
    modifiers.setFlag(Qt::MetaModifier, control);
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(qtKey)));
}

QString KeyCombo::displayText() const {
    QString text;
    if (control) text += QStringLiteral("Meta+");
    if (command) text += QStringLiteral("Ctrl+");
    if (option) text += QStringLiteral("Alt+");
    if (shift) text += QStringLiteral("Shift+");
    if (const NamedKey* named = namedKey(key))
        text += QString::fromUtf8(named->shown);
    else
        text += QString::fromStdString(key).toUpper();
    return text;
}

nlohmann::json KeyCombo::toJson() const {
    return {{"key", key}, {"command", command}, {"shift", shift}, {"option", option}, {"control", control}};
}

std::optional<KeyCombo> KeyCombo::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto keyMember = value.find("key");
    if (keyMember == value.end() || !keyMember->is_string()) return std::nullopt;
    KeyCombo combo;
    combo.key = keyMember->get<std::string>();
    for (auto [name, flag] : {std::pair{"command", &combo.command}, std::pair{"shift", &combo.shift},
                              std::pair{"option", &combo.option}, std::pair{"control", &combo.control}}) {
        const auto member = value.find(name);
        if (member == value.end() || !member->is_boolean()) return std::nullopt;
        *flag = member->get<bool>();
    }
    return combo;
}

}  // namespace lumivane
