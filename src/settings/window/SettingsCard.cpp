#include "settings/window/SettingsCard.h"

#include <QPainter>
#include <QVBoxLayout>

#include "settings/Palette.h"

namespace lumivane {

SettingsCard::SettingsCard(double radius, bool outlined, QWidget* parent)
    : QWidget(parent), radius_(radius), outlined_(outlined), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::fieldColor());
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (outlined_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::inkColor(Palette::current().strokeAlpha), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    }
}

}  // namespace lumivane
