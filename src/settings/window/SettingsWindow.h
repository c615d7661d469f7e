#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QVBoxLayout;

namespace lumivane {

class AgentConnect;
class MCPServer;
class Preferences;
class SettingsTabButton;
class SettingsText;
class ShortcutStore;
class ThemeStore;
class Updates;

// What the settings window works on; the defaults are the program's shared objects.
struct SettingsWindowParts {
    Preferences* preferences = nullptr;
    ThemeStore* themes = nullptr;
    ShortcutStore* shortcuts = nullptr;
    MCPServer* server = nullptr;
    AgentConnect* connect = nullptr;
    Updates* updates = nullptr;
};

// The settings window: "Settings", fixed at 600 × 640 on the panel colour, with a bar of four tabs
// (General, Shortcuts, Magic, Updates), a hairline, the tab's title (20 semibold) and the tab.
//
// The tab shown lives only in the preference "settingsTab": "general", "shortcuts", "magic" or
// "updates"; "appearance" shows General, anything else (a missing key, "Updates" with its capital)
// shows Shortcuts and is left as it is until a tab is clicked. The preference is read again each time
// the window is shown, so whoever opens the window on a tab writes it first.
//
// A change of the resolved theme makes every view of the window anew. Ctrl+W closes the window, and so
// does Escape unless a shortcut is being recorded (the recorder takes that Escape as its cancel).
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    enum class Tab { general, shortcuts, magic, updates };
    static constexpr std::array<Tab, 4> allTabs{Tab::general, Tab::shortcuts, Tab::magic, Tab::updates};
    static constexpr auto preferenceKey = "settingsTab";

    explicit SettingsWindow(SettingsWindowParts parts = {}, QWidget* parent = nullptr);

    static QString title(Tab tab);
    static QString symbol(Tab tab);
    // A tab from its title ("General" … "Updates", exactly); none for anything else.
    static std::optional<Tab> tabFromRaw(const QString& raw);
    // The tab a stored value shows.
    static Tab tabForKey(const std::optional<std::string>& key);

    Tab tab() const { return shown_; }
    void setTab(Tab tab);
    std::optional<Tab> hovered() const { return hovered_; }
    SettingsTabButton* tabButton(Tab tab) const { return buttons_[static_cast<std::size_t>(tab)]; }
    // The tab's view as made now.
    QWidget* content() const { return content_; }
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void showTab();
    void hover(Tab tab, bool entered);
    void followPreference();

    SettingsWindowParts parts_;
    Tab shown_ = Tab::shortcuts;
    std::optional<Tab> hovered_;
    QWidget* frame_ = nullptr;
    QVBoxLayout* tabArea_ = nullptr;
    SettingsText* title_ = nullptr;
    QWidget* content_ = nullptr;
    std::array<SettingsTabButton*, 4> buttons_{};
};

}  // namespace lumivane
