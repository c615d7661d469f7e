/*
 * Draws one tab of the settings bar and reports when the pointer enters or leaves it. The tab does
 * not decide its own selected or hovered state: its owner sets them through setSelected and
 * setHovered, which repaint it. sizeHint and paintEvent use the same vertical measures and must
 * change together.
 */
#include "settings/window/SettingsTabButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

SettingsTabButton::SettingsTabButton(QString title, QString symbol, std::function<void()> pick,
                                     std::function<void(bool)> hover, QWidget* parent)
    : ChromeButton(std::move(pick), parent), symbol_(std::move(symbol)), hover_(std::move(hover)) {
    setText(std::move(title));
    // setChecked has no effect on a button that is not checkable. The empty nextCheckState
    // override keeps a click from toggling the state, which is left to setSelected.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    QFont face = font();
    face.setPixelSize(13);
    setFont(face);
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsTabButton::setSelected(bool selected) {
    setChecked(selected);
    update();
}

void SettingsTabButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

QSize SettingsTabButton::sizeHint() const {
    const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // A title narrower than the 28-wide symbol frame still gets that width: 20 gives 28 + 20 = 48,
    // while 40.2 gives 41 + 20 = 61.
    const int width = static_cast<int>(std::ceil(std::max(28.0, titleWidth))) + 20;
    return {width, 5 + 26 + 3 + static_cast<int>(std::ceil(QFontMetricsF(font()).height())) + 5};
}

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover, and with neither no tile is drawn.
    const double fill = selected() ? 0.1 : hovered_ ? 0.05 : 0;
    if (fill > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::inkColor(fill));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (keyboardFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::accentColor(), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7.5, 7.5);
    }
    const QColor colour = selected() ? Palette::textColor() : Palette::textDimColor();
    const QRectF symbolBox((width() - 28) / 2.0, 5, 28, 26);
    Glyph::paint(painter, symbolBox, symbol_.toStdString(), 20, QFont::Normal, colour);
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(QRectF(0, 5 + 26 + 3, width(), height() - 5 - 26 - 3 - 5), Qt::AlignHCenter | Qt::AlignTop, text());
}

void SettingsTabButton::enterEvent(QEnterEvent* event) {
    ChromeButton::enterEvent(event);
    // Only reports the entry; hovered_ changes when setHovered is called.
    if (hover_) hover_(true);
}

void SettingsTabButton::leaveEvent(QEvent* event) {
    ChromeButton::leaveEvent(event);
    if (hover_) hover_(false);
}

}  // namespace lumivane
