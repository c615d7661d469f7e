/*
 * Builds the whole tab once and then keeps it current through signals. Typing in the field only
 * changes which rows and groups are visible; a change of bindings refreshes the rows and repeats
 * the search; a start or end of recording refreshes the rows, and a new or expired note only the
 * footer. The maps hold plain pointers to widgets that Qt's parent chain owns. Hiding or
 * destroying the tab stops the recorder, with hiding_ keeping the resulting signal away from the
 * rows.
 */
#include "settings/window/ShortcutSettings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemedScrollBars.h"
#include "settings/window/SectionLabel.h"
#include "settings/window/SettingsCard.h"
#include "settings/window/SettingsText.h"
#include "settings/window/ShortcutRecorder.h"
#include "settings/window/ShortcutRow.h"
#include "settings/window/SkimPlayRow.h"

namespace lumivane {

namespace {

// The order on screen, which visibleEntries() walks again. An action whose group is missing here
// would get no row, and a lookup with rows_.at() would then throw.
constexpr ShortcutGroup groupOrder[] = {ShortcutGroup::file, ShortcutGroup::edit, ShortcutGroup::playback,
                                        ShortcutGroup::tools, ShortcutGroup::clip, ShortcutGroup::mark,
                                        ShortcutGroup::view};

// The search field's rounded bed: the field colour, radius 8, 30 high.
class SearchBed : public QWidget {
public:
    SearchBed() { setFixedHeight(30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::fieldColor());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

ShortcutSettings::ShortcutSettings(ShortcutStore& store, Preferences& preferences, QWidget* parent)
    : QWidget(parent), store_(store), recorder_(new ShortcutRecorder(store, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bed = new SearchBed;
    auto* inBed = new QHBoxLayout(bed);
    inBed->setContentsMargins(10, 0, 10, 0);
    inBed->setSpacing(8);
    auto* lens = new Glyph(QStringLiteral("magnifyingglass"), 11);
    lens->setColor(Palette::textFaintColor());
    inBed->addWidget(lens);
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search shortcuts"));
    search_->setFrame(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; font-size: 12.5px; }")
                               .arg(Palette::textColor().name()));
    inBed->addWidget(search_, 1);
    auto* searchBox = new QWidget;
    auto* searchMargins = new QVBoxLayout(searchBox);
    searchMargins->setContentsMargins(24, 12, 24, 4);
    searchMargins->addWidget(bed);
    column->addWidget(searchBox);

    auto* list = new QWidget;
    auto* sections = new QVBoxLayout(list);
    sections->setContentsMargins(24, 12, 24, 12);
    sections->setSpacing(18);
    skim_ = new SkimPlayRow(preferences);
    for (const ShortcutGroup group : groupOrder) {
        auto* section = new QWidget;
        auto* stack = new QVBoxLayout(section);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* label = new SectionLabel(title(group));
        label->setContentsMargins(10, 0, 0, 0);
        stack->addWidget(label);
        auto* card = new SettingsCard(9);
        for (const ShortcutAction action : allShortcutActions()) {
            // The loop variable `group` hides the function of the same name, hence the qualified
            // call.
            if (lumivane::group(action) != group) continue;
            auto* row = new ShortcutRow(action, store, *recorder_);
            rows_[action] = row;
            card->rows()->addWidget(row);
        }
        if (group == ShortcutGroup::playback) {
            // Kept because applySearch() moves the skimmer row about within this card.
            playbackCard_ = card;
            card->rows()->addWidget(skim_);
        }
        stack->addWidget(card);
        groups_[group] = section;
        sections->addWidget(section);
    }
    sections->addStretch(1);
    scroll_ = new QScrollArea;
    scroll_->setWidget(list);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    themeScrollBars(*scroll_);
    // QScrollArea::setWidget() turns this flag on for the widget it is given, so it has to be
    // cleared after that call for the tab's background to show through.
    list->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);

    column->addWidget(new Hairline);
    auto* footer = new QWidget;
    footer->setFixedHeight(52);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 0, 24, 0);
    hint_ = new SettingsText(QString(), 11.5, QFont::Normal, &Palette::textDimColor);
    hint_->setWrapping(true);
    // Room for two lines and 2 to spare: with a line spacing of 14 that is 30, well within the
    // footer's 52.
    hint_->setMaximumHeight(2 * hint_->fontMetrics().lineSpacing() + 2);
    footerRow->addWidget(hint_, 1);
    restore_ = new PillButton(QStringLiteral("Restore Defaults"), false, false, [this] {
        // Ended first, so that the next key press isn't still recorded on top of the restored
        // defaults.
        recorder_->stop();
        store_.restoreDefaults();
    });
    footerRow->addWidget(restore_);
    column->addWidget(footer);

    connect(search_, &QLineEdit::textChanged, this, &ShortcutSettings::applySearch);
    // The query also matches combo texts, so a new binding can bring a row into the results or
    // drop it from them.
    connect(&store_, &ShortcutStore::changedChanged, this, [this] {
        refreshRows();
        applySearch();
    });
    connect(&store_, &ShortcutStore::recordingChanged, this, &ShortcutSettings::refreshRows);
    connect(recorder_, &ShortcutRecorder::noteChanged, this, &ShortcutSettings::refreshFooter);
    // The signals report only later changes, so the first state is set by hand.
    applySearch();
    refreshFooter();
    setFocusProxy(search_);
}

// The recorder is a child and would otherwise be destroyed by the QWidget base, after this class's
// members are gone; its own stop() would then signal a tab half taken down. Stopping here leaves
// it nothing to report, and hiding_ makes refreshRows() return at once.
ShortcutSettings::~ShortcutSettings() {
    hiding_ = true;
    recorder_->stop();
}

QString ShortcutSettings::query() const { return search_->text().trimmed().toLower(); }

bool ShortcutSettings::matches(ShortcutAction action) const {
    const QString wanted = query();
    // An empty query matches each action. Otherwise any part of the title will do: "  PAUSE "
    // becomes "pause" and finds "Play / Pause".
    if (wanted.isEmpty() || title(action).toLower().contains(wanted)) return true;
    for (const KeyCombo& combo : store_.combos(action))
        if (combo.displayText().toLower().contains(wanted)) return true;
    return false;
}

bool ShortcutSettings::skimRowMatches() const {
    if (matches(ShortcutAction::playPause)) return true;
    const QString wanted = query();
    if (wanted.isEmpty()) return false;
    // Prefixes count both ways: "pla" begins "playhead", and "spacebar" begins with "space", while
    // "head" does neither and finds nothing here.
    for (const QString& word : {QStringLiteral("skim"), QStringLiteral("playhead"), QStringLiteral("space")})
        if (word.startsWith(wanted) || wanted.startsWith(word)) return true;
    return false;
}

QString ShortcutSettings::hint() const { return hint_->text(); }

void ShortcutSettings::applySearch() {
    std::map<ShortcutGroup, bool> shown;
    for (const auto& [action, row] : rows_) {
        const bool match = matches(action);
        row->setVisible(match);
        if (match) shown[group(action)] = true;
    }
    const bool skim = skimRowMatches();
    auto* card = static_cast<SettingsCard*>(playbackCard_);
    // Taken out before the index is read, so that its own old place doesn't shift the result. It
    // stays a child of the card meanwhile.
    card->rows()->removeWidget(skim_);
    const int under = card->rows()->indexOf(rows_.at(ShortcutAction::playPause));
    // With Play / Pause at index 0 the skimmer row goes to 1; with Play / Pause hidden it goes to
    // 0, above any other match. This relies on the loop above having already set the rows'
    // visibility.
    card->rows()->insertWidget(rows_.at(ShortcutAction::playPause)->isHidden() ? 0 : under + 1, skim_);
    skim_->setVisible(skim);
    if (skim) shown[ShortcutGroup::playback] = true;
    // A group that no match has entered into `shown` gets its entry here, as false, and is hidden.
    for (const auto& [group, section] : groups_) section->setVisible(shown[group]);
}

void ShortcutSettings::refreshRows() {
    // Rebuilding each row's caps is wasted on a tab going out of view and must not happen while it
    // is being destroyed; showEvent() catches up.
    if (hiding_) return;
    for (const auto& [action, row] : rows_) row->refresh();
    refreshFooter();
}

void ShortcutSettings::refreshFooter() {
    if (const auto& note = recorder_->note()) {
        hint_->setText(*note);
        hint_->setColor(&Palette::textColor);
    } else {
        hint_->setText(store_.recording() ? recordingHint : idleHint);
        hint_->setColor(&Palette::textDimColor);
    }
    restore_->setEnabled(!store_.changed().empty());
}

QStringList ShortcutSettings::visibleEntries() const {
    QStringList entries;
    for (const ShortcutGroup group : groupOrder) {
        if (groups_.at(group)->isHidden()) continue;
        entries << title(group);
        // Playback is read from its layout because the skimmer row's place varies there. The other
        // cards keep the order of allShortcutActions() in which they were filled.
        auto* card = group == ShortcutGroup::playback ? static_cast<SettingsCard*>(playbackCard_) : nullptr;
        if (card) {
            for (int i = 0; i < card->rows()->count(); ++i) {
                QWidget* widget = card->rows()->itemAt(i)->widget();
                if (widget->isHidden()) continue;
                // What isn't the skimmer row is a ShortcutRow, as the constructor puts nothing
                // else into this card; the cast below depends on it.
                if (widget == skim_) entries << QStringLiteral("skim");
                else entries << title(static_cast<ShortcutRow*>(widget)->action());
            }
            continue;
        }
        for (const ShortcutAction action : allShortcutActions())
            if (lumivane::group(action) == group && !rows_.at(action)->isHidden()) entries << title(action);
    }
    return entries;
}

void ShortcutSettings::hideEvent(QHideEvent* event) {
    // Set only around stop(), so that changes in the store still reach the rows while the tab
    // stays hidden.
    hiding_ = true;
    recorder_->stop();
    hiding_ = false;
    QWidget::hideEvent(event);
}

void ShortcutSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshRows();
    search_->setFocus(Qt::OtherFocusReason);
}

}  // namespace lumivane
