/*
 * Lays out one settings row, with its texts first and the caller's control at the far end.
 */
#include "settings/window/SettingsRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "settings/Palette.h"
#include "settings/window/SettingsText.h"

namespace lumivane {

SettingsRow::SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new SettingsText(title, 13, QFont::Normal, &Palette::textColor));
    // Only a null string means no detail line, and setDetail then does nothing. An empty but
    // non-null string still makes the label, so its text can be set later.
    if (!detail.isNull()) {
        detail_ = new SettingsText(detail, 11, QFont::Normal, &Palette::textDimColor);
        texts->addWidget(detail_);
    }
    row->addLayout(texts);
    row->addStretch(1);
    row->addWidget(control, 0, Qt::AlignVCenter);
}

void SettingsRow::setDetail(const QString& detail) {
    if (detail_) detail_->setText(detail);
}

}  // namespace lumivane
