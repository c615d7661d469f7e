#pragma once

#include <QWidget>

class QCheckBox;

namespace lumivane {

class PillButton;
class SettingsText;
class Updates;

// The Updates tab: the installed version and build, when updates were last looked for, the automatic
// checks, a check by hand, and where the release notes are. Without an updater (a build that doesn't
// check, a "--" argument, an updater that didn't start) the controls are disabled and the note says so.
// A build that names no releases page says nothing of where every version's notes are and shows no
// button for them.
class UpdateSettings : public QWidget {
    Q_OBJECT

public:
    static constexpr auto noUpdaterNote = "This build doesn't check for updates.";

    explicit UpdateSettings(Updates& updates, QWidget* parent = nullptr);
    // With the releases page `releases` (empty: none) instead of the build's.
    UpdateSettings(Updates& updates, const QString& releases, QWidget* parent = nullptr);

    // The releases page of this build; empty when it names none.
    static QString releasesURL();

    QString versionValue() const;
    QString lastCheckedValue() const;
    QCheckBox* automaticBox() const { return automatic_; }
    PillButton* checkButton() const { return check_; }
    // The button that opens the releases page; none without one.
    PillButton* releasesButton() const { return releases_; }
    QString releaseNotesText() const;
    SettingsText* note() const { return note_; }

    void refresh();

private:
    Updates& updates_;
    SettingsText* version_;
    SettingsText* lastChecked_;
    QCheckBox* automatic_;
    PillButton* check_;
    SettingsText* note_;
    SettingsText* explain_;
    PillButton* releases_ = nullptr;
};

}  // namespace lumivane
