/*
 * Builds one settings column and ties its controls to two sources of truth: the theme store for
 * the theme and the time style, and the preferences for the media layout and auto-save. A user's
 * choice is written straight to its source. The first three settings also flow back: the store's
 * signals run followThemes, and a preferences observer updates the layout choice, so a change made
 * elsewhere shows here too. The auto-save switch is read once, at construction. The observer has
 * to be ended by hand in the destructor.
 */
#include "settings/window/GeneralSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "model/Enums.h"
#include "platform/prefs/Preferences.h"
#include "settings/Hairline.h"
#include "settings/MediaLayout.h"
#include "settings/ThemeChoice.h"
#include "settings/ThemeStore.h"
#include "settings/window/SegmentedChoice.h"
#include "settings/window/SettingsRow.h"
#include "settings/window/SettingsSection.h"
#include "settings/window/SwitchToggle.h"

namespace lumivane {

namespace {
constexpr auto autosaveKey = "autosave";
}  // namespace

GeneralSettings::GeneralSettings(ThemeStore& themes, Preferences& preferences, QWidget* parent)
    : QWidget(parent), themes_(themes), preferences_(preferences) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 14, 22, 22);
    column->setSpacing(18);

    auto* theme = new SettingsSection(QStringLiteral("Theme"));
    auto* tileRow = new QHBoxLayout;
    tileRow->setContentsMargins(10, 12, 10, 10);
    tileRow->setSpacing(10);
    // The order of this list is the order of the tiles. A click only sets the theme in the store;
    // the other tiles lose their selection when themeChanged reaches followThemes.
    for (const AppTheme choice : {AppTheme::auto_, AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        auto* tile = new ThemeChoice(choice, themes.theme() == choice, [this, choice] { themes_.setTheme(choice); });
        tiles_.push_back(tile);
        tileRow->addWidget(tile, 1, Qt::AlignTop);
    }
    theme->card()->rows()->addLayout(tileRow);
    column->addWidget(theme);

    auto* view = new SettingsSection(QStringLiteral("View"));
    // SegmentedChoice identifies its segments by string, so the layout's raw value serves as
    // segment id, as current selection and as the text turned back into a layout on a choice.
    const auto raw = [](MediaLayout layout) { return QString::fromLatin1(MediaLayoutPreference::rawValue(layout)); };
    media_ = new SegmentedChoice({{raw(MediaLayout::thumbnails), "Thumbnails"}, {raw(MediaLayout::list), "List"}},
                                 raw(MediaLayoutPreference::read(preferences)), false, [this](const QString& value) {
                                     MediaLayoutPreference::write(preferences_,
                                                                  MediaLayoutPreference::fromRaw(value.toStdString()));
                                 });
    // The library's own menu changes the same preference while the tab is open.
    layoutObserver_ = preferences.observe([this, raw](const std::string& key) {
        // The observer is told about every key, so others are filtered out here. The value is read
        // again because only the key is passed.
        if (key == MediaLayoutPreference::key) media_->setSelection(raw(MediaLayoutPreference::read(preferences_)));
    });
    view->card()->rows()->addWidget(new SettingsRow(QStringLiteral("Media"), QString(), media_));
    view->card()->rows()->addWidget(new Hairline);
    time_ = new SegmentedChoice({{"timecode", "00:00:05:15"}, {"simple", "0:05.50"}},
                                themes.timeStyle() == TimeStyle::simple ? "simple" : "timecode", true,
                                [this](const QString& value) {
                                    themes_.setTimeStyle(value == "simple" ? TimeStyle::simple : TimeStyle::timecode);
                                });
    view->card()->rows()->addWidget(new SettingsRow(QStringLiteral("Show time as"), QString(), time_));
    column->addWidget(view);

    auto* saving = new SettingsSection(QStringLiteral("Saving"));
    // A missing value counts as on, and the same fallback picks both the switch position and the
    // first detail sentence, so the two agree from the start.
    const bool on = preferences.boolValue(autosaveKey).value_or(true);
    autosave_ = new SwitchToggle(on);
    autosaveRow_ = new SettingsRow(QStringLiteral("Auto-save"), on ? savesDetail : manualDetail, autosave_);
    connect(autosave_, &SwitchToggle::toggled, this, [this](bool value) {
        preferences_.set(autosaveKey, value);
        autosaveRow_->setDetail(value ? savesDetail : manualDetail);
    });
    saving->card()->rows()->addWidget(autosaveRow_);
    column->addWidget(saving);
    column->addStretch(1);

    // Both signals share one slot, which reads both values again; it doesn't need to know which of
    // them changed.
    connect(&themes_, &ThemeStore::themeChanged, this, &GeneralSettings::followThemes);
    connect(&themes_, &ThemeStore::timeStyleChanged, this, &GeneralSettings::followThemes);
}

// The observer's callback captures this and uses media_. Qt drops the signal connections by itself
// when the widget goes, but this registration would stay and call into a destroyed object.
GeneralSettings::~GeneralSettings() { preferences_.stopObserving(layoutObserver_); }

void GeneralSettings::followThemes() {
    for (ThemeChoice* tile : tiles_) tile->setSelected(tile->theme() == themes_.theme());
    time_->setSelection(themes_.timeStyle() == TimeStyle::simple ? "simple" : "timecode");
}

}  // namespace lumivane
