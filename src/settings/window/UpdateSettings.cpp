/*
 * Builds two cards, one with the update state and its controls and one about release notes, and
 * ties the first to Updates. What the user does goes out through the checkbox and the button; what
 * changes comes back through two signals to refresh(), which reads everything again instead of
 * tracking single values. The releases address is used only while building, where it decides
 * whether the second card gets a button.
 */
#include "settings/window/UpdateSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/desktop/DesktopOpener.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/Updates.h"
#include "settings/window/SettingsCard.h"
#include "settings/window/SettingsText.h"

#ifndef LUMIVANE_RELEASES_URL
// The build can define the address itself. The fallback keeps releasesURL() compiling without it,
// and either way the macro has to be a string literal, as QStringLiteral() takes nothing else.
#define LUMIVANE_RELEASES_URL ""
#endif

namespace lumivane {

namespace {

// A titled card: 13 semibold title over its content, 12 apart, padded 16, radius 12.
SettingsCard* card(const QString& title, QVBoxLayout*& content) {
    // Gives back two things: the panel, which the caller must place in a layout, and through
    // `content` the layout inside it, where the caller adds its widgets below the title. The panel
    // owns that layout.
    auto* panel = new SettingsCard(12);
    auto* inside = new QVBoxLayout;
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(12);
    inside->addWidget(new SettingsText(title, 13, QFont::DemiBold, &Palette::textColor));
    panel->rows()->addLayout(inside);
    content = inside;
    return panel;
}

// A name in dim text followed by its value, which can be selected and copied.
QHBoxLayout* valueRow(const QString& name, SettingsText*& value) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new SettingsText(name, 12.5, QFont::Normal, &Palette::textDimColor));
    // Starts empty; the caller keeps the pointer so that refresh() can fill in the text.
    value = new SettingsText(QString(), 12.5, QFont::Normal, &Palette::textColor);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(value);
    row->addStretch(1);
    return row;
}

}  // namespace

UpdateSettings::UpdateSettings(Updates& updates, QWidget* parent) : UpdateSettings(updates, releasesURL(), parent) {}

UpdateSettings::UpdateSettings(Updates& updates, const QString& releases, QWidget* parent)
    : QWidget(parent), updates_(updates) {
    auto* column = addScrollingColumn(*this, QMargins(24, 16, 24, 16), 16);

    QVBoxLayout* software = nullptr;
    column->addWidget(card(QStringLiteral("Software Update"), software));
    software->addLayout(valueRow(QStringLiteral("Installed version"), version_));
    software->addLayout(valueRow(QStringLiteral("Last checked"), lastChecked_));
    software->addWidget(new Hairline);
    automatic_ = new QCheckBox(QStringLiteral("Check for updates automatically"));
    automatic_->setStyleSheet(QStringLiteral("QCheckBox { color: %1; font-size: 12px; }").arg(Palette::textColor().name()));
    software->addWidget(automatic_);
    check_ = new PillButton(QStringLiteral("Check for Updates\u2026"), false, false, [this] { updates_.checkForUpdates(); });
    software->addWidget(check_);
    note_ = new SettingsText(noUpdaterNote, 11, QFont::Normal, &Palette::textFaintColor);
    software->addWidget(note_);

    QVBoxLayout* notes = nullptr;
    column->addWidget(card(QStringLiteral("Release Notes"), notes));
    notes->setSpacing(10);
    // Without a releases page the card says only what each update shows.
    QString explainText = QStringLiteral("Each update lists what's new before you install it.");
    if (!releases.isEmpty()) explainText += QStringLiteral(" Every version's notes are on GitHub.");
    explain_ = new SettingsText(explainText, 12, QFont::Normal, &Palette::textDimColor);
    explain_->setWrapping(true);
    notes->addWidget(explain_);
    if (!releases.isEmpty()) {
        releases_ = new PillButton(QStringLiteral("View GitHub Releases"), false, false,
                                   [releases] { DesktopOpener::open(QUrl(releases)); });
        notes->addWidget(releases_);
    }
    column->addStretch(1);

    connect(automatic_, &QCheckBox::toggled, this, [this](bool on) { updates_.setAutomaticChecks(on); });
    connect(&updates_, &Updates::canCheckChanged, this, &UpdateSettings::refresh);
    connect(&updates_, &Updates::changed, this, &UpdateSettings::refresh);
    // Fills the value texts and sets the enabled states for the first time; until here both values
    // are blank.
    refresh();
}

QString UpdateSettings::releasesURL() { return QStringLiteral(LUMIVANE_RELEASES_URL); }

QString UpdateSettings::versionValue() const { return version_->text(); }
QString UpdateSettings::lastCheckedValue() const { return lastChecked_->text(); }
QString UpdateSettings::releaseNotesText() const { return explain_->text(); }

void UpdateSettings::refresh() {
    const bool running = updates_.hasUpdater();
    version_->setText(updates_.versionText());
    // Without an updater there is no last check to ask for, and the empty optional ends up as
    // "Never".
    const auto last = running ? updates_.lastCheck() : std::nullopt;
    lastChecked_->setText(last ? QLocale().toString(last->toLocalTime(), QLocale::ShortFormat) : QStringLiteral("Never"));
    {
        // setChecked() would emit toggled(), which the constructor connects to
        // setAutomaticChecks(). Without an updater the box is shown unchecked, and unblocked that
        // would be written back as the user's choice. The braces lift the block right after.
        const QSignalBlocker quiet(automatic_);
        automatic_->setChecked(running && updates_.automaticChecks());
    }
    automatic_->setEnabled(running);
    // Asked separately from `running`, since the ability to check has its own change signal and
    // can vary while an updater is present.
    check_->setEnabled(updates_.canCheck());
    note_->setVisible(!running);
}

}  // namespace lumivane
