#include "settings/HoverFade.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

#include "settings/Palette.h"

namespace lumivane {

HoverFade::HoverFade(QWidget* owner) : QObject(owner), owner_(owner), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(durationMilliseconds);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        amount_ = value.toDouble();
        owner_->update();
        emit changed();
    });
}

QColor HoverFade::blend(const QColor& resting, const QColor& hovered) const {
    return mixColors(resting, hovered, amount_);
}

void HoverFade::setHovering(bool hovering) {
    if (hovering == hovering_) return;
    hovering_ = hovering;
    animation_->stop();
    animation_->setStartValue(amount_);
    animation_->setEndValue(hovering ? 1.0 : 0.0);
    animation_->start();
}

}  // namespace lumivane
