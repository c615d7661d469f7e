/*
 * Lays out an indented caption and a two-way choice, and writes each pick straight to a boolean
 * preference. The stored value is read once, when the row is built, to select the starting
 * segment.
 */
#include "settings/window/SkimPlayRow.h"

#include <QHBoxLayout>

#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "settings/window/SegmentedChoice.h"
#include "settings/window/SettingsText.h"

namespace lumivane {

SkimPlayRow::SkimPlayRow(Preferences& preferences, QWidget* parent) : QWidget(parent) {
    setFixedHeight(34);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new SettingsText(QStringLiteral("\u21B3  While skimming, play from"), 12, QFont::Normal,
                                    &Palette::textDimColor));
    row->addStretch(1);
    const bool fromSkimmer = preferences.boolValue("playFromSkimmer").value_or(true);
    // The choice speaks in strings and the preference in booleans: "skimmer" is stored as true,
    // "playhead" as false. The callback holds a reference, so the preferences must outlive this
    // row.
    choice_ = new SegmentedChoice({{"playhead", "Playhead"}, {"skimmer", "Skimmer"}},
                                  fromSkimmer ? "skimmer" : "playhead", false,
                                  [&preferences](const QString& value) { preferences.set("playFromSkimmer", value == "skimmer"); });
    row->addWidget(choice_);
}

}  // namespace lumivane
