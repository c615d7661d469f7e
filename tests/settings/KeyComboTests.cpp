#include <QKeyEvent>

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "settings/KeyCombo.h"

namespace lumivane {
namespace {

std::optional<KeyCombo> fromPress(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    return KeyCombo::fromEvent(QKeyEvent(QEvent::KeyPress, key, modifiers, text));
}

TEST(KeyComboTest, KeyPressesBecomeCombos) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<KeyCombo> expected;
    };
    const Case cases[] = {
        {"Escape with Ctrl", Qt::Key_Escape, Qt::ControlModifier, {}, std::nullopt},
        {"a lone Shift", Qt::Key_Shift, Qt::ShiftModifier, {}, std::nullopt},
        {"a lone Meta", Qt::Key_Meta, Qt::MetaModifier, {}, std::nullopt},
        {"F5", Qt::Key_F5, Qt::NoModifier, {}, std::nullopt},
        {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, {}, KeyCombo{"left", false, true}},
        // Ctrl turns the text into a control character; the key code is what counts.
        {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x13)),
         KeyCombo{"s", true, true}},
        {"Shift+= as Key_Plus", Qt::Key_Plus, Qt::ShiftModifier, "+", KeyCombo{"+", false, true}},
        {"Meta+K", Qt::Key_K, Qt::MetaModifier, "k", KeyCombo{"k", false, false, false, true}},
        {"Alt+R", Qt::Key_R, Qt::AltModifier, "r", KeyCombo{"r", false, false, true}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyCombo{"return"}},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", KeyCombo{"return"}},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, {}, KeyCombo{"delete"}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, {}, KeyCombo{"forwardDelete"}},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, {}, KeyCombo{"tab", false, true}},
        {"Space", Qt::Key_Space, Qt::NoModifier, " ", KeyCombo{"space"}},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, {}, KeyCombo{"pageDown"}},
        {"backslash", Qt::Key_Backslash, Qt::NoModifier, "\\", KeyCombo{"\\"}},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, "0", KeyCombo{"0", true}},
        {"a letter outside ASCII", 0x00C4 /* Ä */, Qt::NoModifier, "\u00E4", KeyCombo{"\u00E4"}},
    };
    for (const auto& c : cases) EXPECT_EQ(fromPress(c.key, c.modifiers, c.text), c.expected) << c.what;
}

TEST(KeyComboTest, DisplayTextInTheDesktopsForm) {
    EXPECT_EQ(KeyCombo({"s", true, true}).displayText(), "Ctrl+Shift+S");
    EXPECT_EQ(KeyCombo({"c", true, false, true}).displayText(), "Ctrl+Alt+C");
    EXPECT_EQ(KeyCombo({"left", false, true}).displayText(), QString::fromUtf8("Shift+\u2190"));
    EXPECT_EQ(KeyCombo({"pageDown", true, true, true, true}).displayText(), "Meta+Ctrl+Alt+Shift+Page Down");
    EXPECT_EQ(KeyCombo({"space"}).displayText(), "Space");
    EXPECT_EQ(KeyCombo({"delete"}).displayText(), "Backspace");
    EXPECT_EQ(KeyCombo({"forwardDelete", false, true}).displayText(), "Shift+Delete");
    EXPECT_EQ(KeyCombo({"="}).displayText(), "=");
    EXPECT_EQ(KeyCombo({"+", false, true}).displayText(), "Shift++");
}

TEST(KeyComboTest, MenuKeyOfACombo) {
    const auto text = [](const KeyCombo& combo) {
        const auto sequence = combo.keyboardShortcut();
        return sequence ? sequence->toString(QKeySequence::PortableText).toStdString() : std::string("none");
    };
    EXPECT_EQ(text({"k", true}), "Ctrl+K");
    EXPECT_EQ(text({"k", false, false, false, true}), "Meta+K");
    EXPECT_EQ(text({"space"}), "Space");
    EXPECT_EQ(text({"forwardDelete", true}), "Ctrl+Del");
    EXPECT_EQ(text({"\\"}), "\\");
    EXPECT_EQ(text({"f1", true}), "none");  // longer than one character and no key name
}

TEST(KeyComboTest, StoredFormNeedsAllFiveMembers) {
    const KeyCombo combo{"l", false, true};
    EXPECT_EQ(combo.toJson(), nlohmann::json::parse(
                                  R"({"key":"l","command":false,"shift":true,"option":false,"control":false})"));
    EXPECT_EQ(KeyCombo::fromJson(combo.toJson()), combo);
    for (const char* member : {"key", "command", "shift", "option", "control"}) {
        auto lacking = combo.toJson();
        lacking.erase(member);
        EXPECT_EQ(KeyCombo::fromJson(lacking), std::nullopt) << member;
    }
    auto wrongType = combo.toJson();
    wrongType["shift"] = 1;
    EXPECT_EQ(KeyCombo::fromJson(wrongType), std::nullopt);
    EXPECT_EQ(KeyCombo::fromJson(nlohmann::json::array()), std::nullopt);
}

}  // namespace
}  // namespace lumivane
