/*
 * Stacks an upper-cased caption over an outlined card; the card is made without a parent, and
 * adding it to the column hands it to this section.
 */
#include "settings/window/SettingsSection.h"

#include <QVBoxLayout>

#include "settings/window/SectionLabel.h"

namespace lumivane {

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent), card_(new SettingsCard(10, true)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto* caption = new SectionLabel(title, 1.5);
    caption->setContentsMargins(2, 0, 0, 0);
    column->addWidget(caption);
    column->addWidget(card_);
}

}  // namespace lumivane
