/*
 * Builds the whole row in the constructor: a horizontal layout takes the icon, the label and the
 * control in that order. Only the control has a stretch factor, so it gets the width the two fixed
 * items leave.
 */
#include "inspector/LabelledRow.h"

#include <QHBoxLayout>

#include <utility>

#include "inspector/ParamRow.h"
#include "inspector/RowIconView.h"
#include "inspector/TextLabel.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

LabelledRow::LabelledRow(RowIcon icon, QString label, QWidget* control, QWidget* parent)
    : QWidget(parent), control_(control) {
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    icon_ = new RowIconView(std::move(icon), this);
    icon_->setFixedSize(18, 28);
    label_ = new TextLabel(std::move(label), interfaceFont(11.5), [] { return Palette::textColor(); }, this);
    label_->setFixedWidth(ParamRow::labelWidth);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    // The control is used without a check, so the caller must pass a widget, not null.
    control_->setParent(this);
    row->addWidget(control_, 1, Qt::AlignVCenter);
}

}  // namespace lumivane
