/*
 * Turns the clock of a looping animation into whole steps of a spoked mark and paints it at the
 * current step. The owner sets stepped to repaint itself; stopping leaves step_ as it is, so the
 * mark can still be painted at rest.
 */
#include "library/Spinner.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QVariantAnimation>

namespace lumivane {

Spinner::Spinner(QObject* parent) : QObject(parent), turn_(new QVariantAnimation(this)) {
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    turn_->setDuration(turnMilliseconds);
    turn_->setLoopCount(-1);
    // The value changes far more often than the spokes move, so ticks within one step of 960 / 12
    // = 80 ms end early. At 500 ms, 500 × 12 / 960 gives step 6; the last remainder turns a full
    // 960 ms into 0 instead of 12.
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] {
        // Whole spokes only, from the animation's own clock.
        const int now = turn_->currentLoopTime() * spokes / turnMilliseconds % spokes;
        if (now == step_) return;
        step_ = now;
        if (stepped) stepped();
    });
}

void Spinner::setRunning(bool running) {
    if (running == this->running()) return;
    if (running) turn_->start();
    else turn_->stop();
}

bool Spinner::running() const { return turn_->state() == QAbstractAnimation::Running; }

void Spinner::paint(QPainter& painter, QPointF centre, double radius, const QColor& colour) const {
    painter.save();
    painter.translate(centre);
    painter.rotate(360.0 / spokes * step_);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        QColor shade = colour;
        // Opacity rises evenly from 0.2 of the colour's own alpha at spoke 0 to all of it at spoke
        // 11; spoke 5 gets about 0.56.
        shade.setAlphaF(float(colour.alphaF() * (0.2 + 0.8 * spoke / (spokes - 1.0))));
        painter.setPen(QPen(shade, radius * 0.23, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.47), QPointF(0, -radius));
        painter.rotate(360.0 / spokes);
    }
    painter.restore();
}

}  // namespace lumivane
