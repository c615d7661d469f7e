/*
 * Paints a source still and its badge over the viewer. setCurrent stores the value, shows or hides
 * the widget to match and asks for a repaint; paintEvent then takes its content from current_. The
 * time goes through timeInStyle, so the badge follows the chosen time style, and a change of style
 * repaints it.
 */
#include "app/SourceFrame.h"

#include <QPainter>
#include <QPainterPath>

#include "app/TimecodeField.h"
#include "settings/Fonts.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

const QColor badgeText(0xF2, 0xF2, 0xF0);
const QColor badgeTime(0x9A, 0x9A, 0x96);

}  // namespace

SourceFrame::SourceFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sourceFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, [this] { update(); });
}

void SourceFrame::setCurrent(std::optional<SourcePreviewState::Current> current) {
    current_ = std::move(current);
    setVisible(current_.has_value());
    update();
}

QString SourceFrame::timeText() const {
    if (!current_) return {};
    // A rate of 1 or less is replaced by 30, so 0 gives 30 while 24 stays 24.
    const double fps = current_->asset.fps > 1 ? current_->asset.fps : 30;
    return timeInStyle(current_->time, fps);
}

void SourceFrame::paintEvent(QPaintEvent*) {
    if (!current_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (current_->image && !current_->image->isNull()) {
        painter.fillRect(rect(), Qt::black);
        // Scales to the largest size that fits and centres it: a 1920x1080 still in an 800x600
        // widget becomes 800x450, placed 75 down.
        const QSizeF fitted = QSizeF(current_->image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, *current_->image);
    }
    const bool noted = current_->note.has_value();
    const QFont nameFont = interfaceFont(11.5, QFont::DemiBold);
    const QFont timeFont = monospacedFont(11.5);
    const QString name = QString::fromStdString(current_->asset.name);
    const QString time = timeText();
    const int nameWidth = noted ? 0 : QFontMetrics(nameFont).horizontalAdvance(name);
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
    // With a name 80 wide and a time 60 wide this is 8 + 80 + 6 + 60 + 8 = 162; with a note the
    // name and its gap drop out, leaving 76.
    const double width = 8 + nameWidth + (noted ? 0 : 6) + timeWidth + 8;
    const QRectF badge(10, 10, width, 24);
    QPainterPath path;
    path.addRoundedRect(badge, 6, 6);
    painter.fillPath(path, QColor(0, 0, 0, int(0.65 * 255)));
    double x = badge.left() + 8;
    if (!noted) {
        painter.setFont(nameFont);
        painter.setPen(badgeText);
        painter.drawText(QRectF(x, badge.top(), nameWidth + 1, badge.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
        x += nameWidth + 6;
    }
    painter.setFont(timeFont);
    painter.setPen(noted ? badgeText : badgeTime);
    painter.drawText(QRectF(x, badge.top(), timeWidth + 1, badge.height()), Qt::AlignVCenter | Qt::AlignLeft, time);
}

}  // namespace lumivane
