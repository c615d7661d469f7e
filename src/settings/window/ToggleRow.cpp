/*
 * Arranges a title over a note beside a switch. The row keeps no on/off state of its own: callers
 * read and watch the switch through toggle().
 */
#include "settings/window/ToggleRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Palette.h"
#include "settings/window/SettingsCard.h"
#include "settings/window/SettingsText.h"
#include "settings/window/SwitchToggle.h"

namespace lumivane {

ToggleRow::ToggleRow(const QString& title, const QString& note, bool on, bool boxed, QWidget* parent)
    : QWidget(parent), boxed_(boxed) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new SettingsText(title, 13, QFont::DemiBold, &Palette::textColor));
    note_ = new SettingsText(note, 11.5, QFont::Normal, &Palette::textDimColor);
    note_->setWrapping(true);
    texts->addWidget(note_);
    // Takes up spare height, so the texts stay at the top, level with the top-aligned switch.
    texts->addStretch(1);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    toggle_ = new SwitchToggle(on);
    // The switch carries no text, so assistive tools get the row's title as its name.
    toggle_->setAccessibleName(title);
    row->addWidget(toggle_, 0, Qt::AlignTop);
}

void ToggleRow::setActive(bool on) { setActiveOrFaded(*this, on); }

void ToggleRow::paintEvent(QPaintEvent*) {
    // Without a box nothing is painted, and whatever lies behind the row shows through.
    if (!boxed_) return;
    paintCardFill(*this);
}

}  // namespace lumivane
