#include "settings/ThemeChoice.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "settings/RightHalf.h"
#include "settings/ThemePreview.h"

namespace lumivane {

namespace {

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

ThemeChoice::ThemeChoice(AppTheme theme, bool selected, std::function<void()> pick, QWidget* parent)
    : ChromeButton(std::move(pick), parent), theme_(theme) {
    setCheckable(true);
    setChecked(selected);
    setText(title(theme));
    setAccessibleName(title(theme));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeChoice::setSelected(bool selected) {
    setChecked(selected);
    update();
}

QFont ThemeChoice::titleFont() const { return interfaceFont(11.5, selected() ? QFont::DemiBold : QFont::Normal); }

QRectF ThemeChoice::pictureRect() const {
    return QRectF(padding, padding, width() - 2 * padding, pictureHeight);
}

QColor ThemeChoice::ringColor() const {
    if (selected()) return Palette::accentColor();
    if (hovering()) return Palette::inkColor(0.25);
    return Qt::transparent;
}

QSize ThemeChoice::sizeHint() const {
    const double titleHeight = QFontMetricsF(interfaceFont(11.5, QFont::DemiBold)).height();
    return {96, static_cast<int>(std::ceil(pictureHeight + 2 * padding + spacing + titleHeight))};
}

QSize ThemeChoice::minimumSizeHint() const { return {48, sizeHint().height()}; }

void ThemeChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = pictureRect();

    painter.save();
    painter.setClipPath(rounded(picture, 8));
    if (theme_ == AppTheme::auto_) {
        ThemePreview::paint(painter, picture, Palette::forTheme(AppTheme::light));
        painter.setClipRect(RightHalf::of(picture), Qt::IntersectClip);
        ThemePreview::paint(painter, picture, Palette::forTheme(AppTheme::dark));
    } else {
        ThemePreview::paint(painter, picture, Palette::forTheme(theme_));
    }
    painter.restore();
    painter.strokePath(rounded(picture.adjusted(0.5, 0.5, -0.5, -0.5), 7.5), QPen(Palette::inkColor(0.12), 1));

    const QRectF ringArea = picture.adjusted(-padding, -padding, padding, padding);
    QColor ring = ringColor();
    if (ring.alpha() == 0 && keyboardFocus()) ring = Palette::inkColor(0.5);  // Tab focus on an unselected tile
    if (ring.alpha() > 0) painter.strokePath(rounded(ringArea.adjusted(1, 1, -1, -1), 9), QPen(ring, 2));

    painter.setFont(titleFont());
    painter.setPen(selected() ? Palette::textColor() : Palette::textDimColor());
    const QRectF titleArea(0, ringArea.bottom() + spacing, width(), height() - ringArea.bottom() - spacing);
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop, text());
}

}  // namespace lumivane
