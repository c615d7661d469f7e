/*
 * Turns pointer drags, double clicks and key presses on a round pad into points within a unit
 * circle, x to the right and y downwards. The widget doesn't keep what it reports: report() hands
 * the point to onChange, and the dot moves when the owner calls setPoint(). An edit is one or more
 * reports closed by end(), or dropped through cancel(). dragging_ and escape_ live for the length
 * of a drag; cancelled_ mutes what is left of a press after a cancel.
 */
#include "inspector/ColorWheel.h"

#include <QConicalGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "inspector/DragEscape.h"
#include "settings/Fonts.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double titleGap = 7;
// Measured as a share of the radius, while dragStart is in widget pixels.
constexpr double deadZone = 0.06;
constexpr double dragStart = 2;

double hundredths(double v) { return std::round(v * 100) / 100; }

}  // namespace

ColorWheel::ColorWheel(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
    hover_ = new HoverFade(this);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip("Drag to tint " + title_.toLower() + ". Double-click to reset.");
    setAccessibleName(title_);
}

ColorWheel::~ColorWheel() = default;

void ColorWheel::setPoint(WheelPoint point) {
    if (point == point_) return;
    point_ = point;
    update();
}

QSize ColorWheel::sizeHint() const {
    const int text = QFontMetrics(interfaceFont(11.5)).height();
    return {static_cast<int>(wheelSize), static_cast<int>(wheelSize + titleGap) + text};
}

QSize ColorWheel::minimumSizeHint() const { return sizeHint(); }

QRectF ColorWheel::wheelRect() const { return {(width() - wheelSize) / 2, 0, wheelSize, wheelSize}; }

WheelPoint ColorWheel::pointAt(QPointF at) {
    const double c = wheelSize / 2;
    double x = (at.x() - c) / radius;
    double y = (at.y() - c) / radius;
    const double m = std::hypot(x, y);
    if (!(m >= deadZone)) return {};  // also a point that is not a number
    if (m > 1) {
        x /= m;
        y /= m;
    }
    return {hundredths(x), hundredths(y)};
}

void ColorWheel::report(WheelPoint point) {
    if (onChange) onChange(point);
}

void ColorWheel::end() {
    escape_.reset();
    dragging_ = false;
    update();
    if (onEnd) onEnd();
}

// pressed_ stays true, so cancelled_ is what stops further moves from starting a new drag; the
// next left press clears it. With dragging_ off, the release won't call end().
void ColorWheel::cancel() {
    escape_.reset();
    dragging_ = false;
    cancelled_ = true;
    update();
    if (onCancel) onCancel();
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    cancelled_ = false;
    pressAt_ = event->position();
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || cancelled_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    if (!dragging_) {
        // A press that moves from (10, 10) to (11, 11) has gone 1.41 and is still a click; at (12,
        // 10) it has gone 2 and becomes a drag.
        if (std::hypot(at.x() - pressAt_.x(), at.y() - pressAt_.y()) < dragStart) return;
        dragging_ = true;
        escape_ = std::make_unique<DragEscape>([this] { cancel(); });
    }
    update();
    report(pointAt(at - wheelRect().topLeft()));
}

void ColorWheel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (dragging_) end();
}

void ColorWheel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // The second press of a double click: no drag starts from it.
    pressed_ = false;
    // A reset is a complete edit, report and end together. The release that follows finds
    // dragging_ off and doesn't end it a second time.
    report({});
    end();
}

void ColorWheel::keyPressEvent(QKeyEvent* event) {
    const double step = event->modifiers() & Qt::ShiftModifier ? 0.1 : 0.01;
    WheelPoint next = point_;
    switch (event->key()) {
        case Qt::Key_Left: next.x -= step; break;
        case Qt::Key_Right: next.x += step; break;
        case Qt::Key_Up: next.y -= step; break;
        case Qt::Key_Down: next.y += step; break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace: next = {}; break;
        default: return QWidget::keyPressEvent(event);
    }
    // Holds the step to the circle: from (1, 0), Down gives (1, 0.01) with length 1.00005, which
    // after scaling and rounding is (1, 0.01) again, so a rounded point can lie a hair outside the
    // rim.
    const double m = std::hypot(next.x, next.y);
    if (m > 1) next = {next.x / m, next.y / m};
    // A key press is an edit of its own; the next one starts from point_, so steps add up if the
    // owner has called setPoint() by then.
    report({hundredths(next.x), hundredths(next.y)});
    end();
}

void ColorWheel::enterEvent(QEnterEvent*) { hover_->setHovering(true); }
void ColorWheel::leaveEvent(QEvent*) { hover_->setHovering(false); }

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF wheel = wheelRect();
    const QPointF centre = wheel.center();

    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::fieldColor());
    painter.drawEllipse(wheel);

    // Qt's conical gradient turns counter-clockwise on screen: the stops run backwards so the ring
    // reads red, yellow, green, cyan, blue, magenta clockwise from the right.
    const QColor hues[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                           QColor(0, 0, 255), QColor(255, 0, 255), QColor(255, 0, 0)};
    QConicalGradient ring(centre, 0);
    for (int i = 0; i < 7; ++i) ring.setColorAt(1 - i / 6.0, hues[i]);
    // A drag counts as hover because the pointer may leave the wheel meanwhile; otherwise the
    // opacity runs from 0.6 over 0.775 at half fade to 0.95.
    const bool lit = hover_->hovering() || dragging_;
    painter.setOpacity(lit ? 0.95 : 0.6 + 0.35 * hover_->amount());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(ring), 3));
    // Inset by half the pen width so that the stroke stays inside the wheel.
    painter.drawEllipse(wheel.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setOpacity(1);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::inkColor(0.1));
    const double bar = wheelSize - 14;
    painter.drawRect(QRectF(centre.x() - 0.5, centre.y() - bar / 2, 1, bar));
    painter.drawRect(QRectF(centre.x() - bar / 2, centre.y() - 0.5, bar, 1));

    const double dot = dragging_ ? 13 : 11;
    const QPointF at(centre.x() + radius * point_.x, centre.y() + radius * point_.y);
    const QRectF dotRect(at.x() - dot / 2, at.y() - dot / 2, dot, dot);
    painter.setBrush(active() ? Palette::accentColor() : QColor(Qt::white));
    painter.drawEllipse(dotRect);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 128), 1));
    painter.drawEllipse(dotRect.adjusted(0.5, 0.5, -0.5, -0.5));

    if (hasFocus()) {
        painter.setPen(QPen(Palette::accentColor(), 1));
        painter.drawEllipse(wheel.adjusted(-1, -1, 1, 1));
    }

    painter.setFont(interfaceFont(11.5));
    painter.setPen(active() ? Palette::textColor() : Palette::textDimColor());
    painter.drawText(QRectF(0, wheelSize + titleGap, width(), height() - wheelSize - titleGap),
                     Qt::AlignHCenter | Qt::AlignTop, title_);
}

}  // namespace lumivane
