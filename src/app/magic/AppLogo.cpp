/*
 * Looks up an agent's desktop icon and paints it, or a drawn square when there is none. The icon
 * is looked up at construction and again when the kind changes, not at each paint, so paintEvent
 * only centres a box and hands the stored icon to the static paint, which other widgets can call
 * with an icon from appIcon.
 */
#include "app/magic/AppLogo.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "agents/AgentConnect.h"
#include "settings/Glyph.h"

namespace lumivane {

AppLogo::AppLogo(MagicAgentKind kind, double size, AgentConnect* connections, QWidget* parent)
    : QWidget(parent), kind_(kind), size_(size), connections_(connections), icon_(appIcon(kind, connections)) {
    // Lets clicks through to the widget the logo lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void AppLogo::setKind(MagicAgentKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    icon_ = appIcon(kind, connections_);
    update();
}

void AppLogo::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

QSize AppLogo::sizeHint() const {
    // Rounded up so that a fractional size is not clipped: 16.5 gives a widget 17 wide, and
    // paintEvent then insets the logo by 0.25 on each side.
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

QIcon AppLogo::appIcon(MagicAgentKind kind, AgentConnect* connections) {
    if (!connections) return {};
    const std::optional<std::string> named =
        kind == MagicAgentKind::claude ? connections->claudeAppIcon() : connections->codexAppIcon();
    if (!named) return {};
    const QString name = QString::fromStdString(*named);
    // An absolute path is checked on disk first, because a QIcon made from a missing file is not
    // null and would keep paint from falling back to the square.
    if (QFileInfo(name).isAbsolute()) return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    return QIcon::fromTheme(name);
}

void AppLogo::paint(QPainter& painter, const QRectF& box, MagicAgentKind kind, const QIcon& icon) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) {
        icon.paint(&painter, box.toAlignedRect());
        // This early way out needs its own restore() to match the save() above.
        painter.restore();
        return;
    }
    // The largest square that fits, centred: a box 30 by 20 gives a side of 20, starting 5 in from
    // the left, with corners of radius 4.8.
    const double side = std::min(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QPainterPath shape;
    shape.addRoundedRect(square, 0.24 * side, 0.24 * side);
    const bool claude = kind == MagicAgentKind::claude;
    painter.fillPath(shape, claude ? QColor(0xD9, 0x77, 0x57) : QColor(0xF2, 0xF2, 0xF0));
    // The symbol's frame is 1.2 × its size: a symbol of half the side.
    Glyph::paint(painter, square, claude ? "asterisk" : "circle.dashed", 0.5 * side, QFont::Bold,
                 claude ? QColor(Qt::white) : QColor(Qt::black));
    painter.restore();
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    const QRectF box((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    paint(painter, box, kind_, icon_);
}

}  // namespace lumivane
