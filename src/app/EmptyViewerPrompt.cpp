#include "app/EmptyViewerPrompt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double iconWidth = 96, iconHeight = 70;
constexpr double spacing = 16;
// The stack keeps this far inside the dashed frame when it needs more than its own frame's height.
constexpr double inset = 8;
// An icon that would be drawn smaller than this part of its size is left out.
constexpr double smallestIcon = 0.5;

QFont titleFont() { return interfaceFont(13, QFont::DemiBold); }
QFont subtitleFont() { return interfaceFont(11.5); }
constexpr int textFlags = Qt::AlignHCenter | Qt::TextWordWrap;

}  // namespace

EmptyViewerPrompt::EmptyViewerPrompt(std::function<void()> onImport, QWidget* parent)
    : QWidget(parent), onImport_(std::move(onImport)) {
    setObjectName(QStringLiteral("emptyViewerPrompt"));
}

void EmptyViewerPrompt::setHasMedia(bool hasMedia) {
    if (hasMedia == hasMedia_) return;
    hasMedia_ = hasMedia;
    setCursor(hasMedia_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QString EmptyViewerPrompt::title() const {
    return hasMedia_ ? QStringLiteral("Drag media from the library to the timeline")
                     : QStringLiteral("Drop video, audio or images anywhere");
}

QString EmptyViewerPrompt::subtitle() const {
    return hasMedia_ ? QStringLiteral("or double-click it to add it at the playhead")
                     : QStringLiteral("or press Ctrl+I to import  \u00B7  MP4, MOV, MKV, WebM, WAV, MP3, JPG, PNG");
}

void EmptyViewerPrompt::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !hasMedia_ && onImport_) onImport_();
}

void EmptyViewerPrompt::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovering_ = true;
    update();
}

void EmptyViewerPrompt::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovering_ = false;
    update();
}

EmptyViewerPrompt::Layout EmptyViewerPrompt::layout() const {
    // The stack: icon, title, subtitle, 16 apart, centred in a frame of 0.62 × 0.58 of the prompt, which
    // it may outgrow up to the dashed frame. The texts take the height they need; when the whole stack
    // doesn't fit, the icon and its gap shrink together, and go when that would make them too small.
    const QRectF frame(width() * 0.19 + 22, height() * 0.21, std::max(0.0, width() * 0.62 - 44), height() * 0.58);
    const double titleHeight =
        QFontMetricsF(titleFont()).boundingRect(QRectF(0, 0, frame.width(), 1000), textFlags, title()).height();
    const double subtitleHeight =
        QFontMetricsF(subtitleFont()).boundingRect(QRectF(0, 0, frame.width(), 1000), textFlags, subtitle()).height();
    const double texts = titleHeight + spacing + subtitleHeight;
    const double room = std::max(frame.height(), height() - 2 * inset);
    double scale = std::min(1.0, (room - texts) / (iconHeight + spacing));
    if (scale < smallestIcon) scale = 0;

    Layout out;
    double y = frame.center().y() - (texts + scale * (iconHeight + spacing)) / 2;
    if (scale > 0) {
        out.icon = QRectF(frame.center().x() - scale * iconWidth / 2, y, scale * iconWidth, scale * iconHeight);
        y += scale * (iconHeight + spacing);
    }
    out.title = QRectF(frame.left(), y, frame.width(), titleHeight);
    out.subtitle = QRectF(frame.left(), y + titleHeight + spacing, frame.width(), subtitleHeight);
    return out;
}

void EmptyViewerPrompt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor titleColor = Palette::textColor();
    const QColor faint = Palette::textFaintColor();

    QPen dash(hovering_ ? Palette::inkColor(0.3) : Palette::outlineColor(), 1.5, Qt::CustomDashLine, Qt::FlatCap,
              Qt::MiterJoin);
    dash.setDashPattern({5 / 1.5, 4 / 1.5});
    painter.setPen(dash);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);

    const Layout placed = layout();
    if (!placed.icon.isEmpty()) {
        // The icon: a film strip with an arrow into it, in units of its width / 74.
        const double u = placed.icon.width() / 74;
        const QPointF origin = placed.icon.topLeft();
        QPen stroke(faint, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        QPainterPath strip;
        strip.addRoundedRect(QRectF(origin + QPointF(u, 9 * u), QSizeF(58 * u, 40 * u)), 5 * u, 5 * u);
        strip.moveTo(origin + QPointF(u, 17 * u));
        strip.lineTo(origin + QPointF(59 * u, 17 * u));
        strip.moveTo(origin + QPointF(u, 41 * u));
        strip.lineTo(origin + QPointF(59 * u, 41 * u));
        for (double x : {9.0, 19.0, 29.0, 39.0, 49.0}) {
            strip.moveTo(origin + QPointF(x * u, 9 * u));
            strip.lineTo(origin + QPointF(x * u, 17 * u));
            strip.moveTo(origin + QPointF(x * u, 41 * u));
            strip.lineTo(origin + QPointF(x * u, 49 * u));
        }
        painter.drawPath(strip);
        stroke.setColor(titleColor);
        painter.setPen(stroke);
        QPainterPath arrow;
        arrow.moveTo(origin + QPointF(66 * u, 4 * u));
        arrow.lineTo(origin + QPointF(66 * u, 24 * u));
        arrow.moveTo(origin + QPointF(59 * u, 17 * u));
        arrow.lineTo(origin + QPointF(66 * u, 24 * u));
        arrow.lineTo(origin + QPointF(73 * u, 17 * u));
        painter.drawPath(arrow);
    }

    painter.setFont(titleFont());
    painter.setPen(titleColor);
    painter.drawText(placed.title, textFlags, title());
    painter.setFont(subtitleFont());
    painter.setPen(faint);
    painter.drawText(placed.subtitle, textFlags, subtitle());
}

}  // namespace lumivane
