/*
 * Turns pointer positions into values from 0 to 1 and paints the rail and knob from the stored
 * value. The pointer handlers only report through the callbacks and leave value_ alone, so the
 * knob moves when the owner answers with setValue(). A drag lasts from mousePressEvent() to
 * finishDrag(), which release, Escape and hiding all share.
 */
#include "inspector/ThinSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "inspector/DragEscape.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double sliderHeight = 20;
constexpr double railHeight = 2;
constexpr double ring = 3;

// The floor of 1 keeps the division in positionAt() finite when the widget is no wider than the
// knob.
double trackLength(double width) { return std::max(width - ThinSlider::knobDiameter, 1.0); }

// NaN is tested first because clamp would hand it back unchanged.
double unitClamped(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

ThinSlider::ThinSlider(QWidget* parent) : QWidget(parent), hover_(new HoverFade(this)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(sliderHeight));
    setMouseTracking(true);
}

ThinSlider::~ThinSlider() = default;

bool ThinSlider::hovering() const { return hover_->hovering(); }

void ThinSlider::setValue(double value) {
    // NaN is unequal to itself, so without the second test each repeated NaN would cause a
    // repaint.
    if (value == value_ || (std::isnan(value) && std::isnan(value_))) return;
    value_ = value;
    update();
}

double ThinSlider::positionAt(double x, double width) {
    // At width 113 the track is 100 long, so a pointer at 56.5 gives (56.5 - 6.5) / 100 = 0.5.
    return unitClamped((x - knobDiameter / 2) / trackLength(width));
}

double ThinSlider::knobOffset(double value, double width) { return trackLength(width) * unitClamped(value); }

QSize ThinSlider::sizeHint() const { return {120, static_cast<int>(sliderHeight)}; }

void ThinSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double x = knobOffset(value_, w);
    const double mid = sliderHeight / 2;
    QPainterPath rail;
    rail.addRoundedRect(QRectF(0, mid - railHeight / 2, w, railHeight), 1, 1);
    painter.fillPath(rail, Palette::inkColor(0.12));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(0, mid - railHeight / 2, x + knobDiameter / 2, railHeight), 1, 1);
    painter.fillPath(filled, Palette::textColor());

    // A drag holds the full growth even if the pointer leaves the slider and the hover amount
    // falls.
    const double grow = dragging_ ? 1.12 : 1 + 0.12 * hover_->amount();
    const double radius = knobDiameter / 2 * grow;
    const QPointF centre(x + knobDiameter / 2, mid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::panelColor());
    // The larger panel-coloured disc goes down first; the knob drawn over it leaves the ring
    // visible.
    painter.drawEllipse(centre, radius + ring, radius + ring);
    painter.setBrush(Palette::textColor());
    painter.drawEllipse(centre, radius, radius);
}

void ThinSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!dragging_) {
        dragging_ = true;
        escape_ = std::make_unique<DragEscape>([this] {
            if (onCancel) onCancel();
            finishDrag();
        });
        update();
        if (onEditing) onEditing(true);
    }
    // dragging_ is tested again because the onEditing(true) callback may have ended the drag, for
    // example by hiding the slider.
    if (onChange && dragging_) onChange(positionAt(event->position().x(), width()));
}

void ThinSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    if (onChange) onChange(positionAt(event->position().x(), width()));
}

void ThinSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    finishDrag();
}

void ThinSlider::enterEvent(QEnterEvent* event) {
    hover_->setHovering(true);
    QWidget::enterEvent(event);
}

void ThinSlider::leaveEvent(QEvent* event) {
    hover_->setHovering(false);
    QWidget::leaveEvent(event);
}

void ThinSlider::hideEvent(QHideEvent* event) {
    // A slider taken off screen mid-drag still ends its gesture once.
    if (dragging_) finishDrag();
    QWidget::hideEvent(event);
}

void ThinSlider::finishDrag() {
    // The flag is cleared before onEditing(false), so a callback that hides the slider cannot end
    // the same drag twice.
    dragging_ = false;
    escape_.reset();
    update();
    if (onEditing) onEditing(false);
}

}  // namespace lumivane
