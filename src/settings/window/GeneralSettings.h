#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

namespace lumivane {

class Preferences;
class SegmentedChoice;
class SettingsRow;
class SwitchToggle;
class ThemeChoice;
class ThemeStore;

// The General tab: the theme tiles (Auto, Dark, Grey, Amber, Light), the library's layout
// (MediaLayoutPreference, shown as it changes, also from the library's own menu), how times are shown
// (the theme store's time style) and auto-save ("autosave", missing = on). Every control acts at once;
// the tab keeps nothing itself.
class GeneralSettings : public QWidget {
    Q_OBJECT

public:
    static constexpr auto savesDetail = "Saved projects save themselves as you edit.";
    static constexpr auto manualDetail = "Projects change only when you save (Ctrl+S).";

    GeneralSettings(ThemeStore& themes, Preferences& preferences, QWidget* parent = nullptr);
    ~GeneralSettings() override;

    const std::vector<ThemeChoice*>& tiles() const { return tiles_; }
    SegmentedChoice* mediaChoice() const { return media_; }
    SegmentedChoice* timeChoice() const { return time_; }
    SwitchToggle* autosaveSwitch() const { return autosave_; }
    SettingsRow* autosaveRow() const { return autosaveRow_; }

private:
    void followThemes();

    ThemeStore& themes_;
    Preferences& preferences_;
    std::vector<ThemeChoice*> tiles_;
    SegmentedChoice* media_;
    SegmentedChoice* time_;
    SwitchToggle* autosave_;
    SettingsRow* autosaveRow_;
    std::uint64_t layoutObserver_ = 0;
};

}  // namespace lumivane
