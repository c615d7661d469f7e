/*
 * Draws a toolbar button that consists of its title alone and sizes itself to it. The title is
 * measured once at construction and the widget fixed to that size, while colours are blended
 * afresh in each paint from the hover state kept by the base class.
 */
#include "timeline/TextAction.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "settings/Faded.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "timeline/ToolbarWash.h"

namespace lumivane {

TextAction::TextAction(QString title, QString help, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), title_(std::move(title)) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help);
    setAccessibleName(title_);
    setFixedSize(sizeHint());
}

QSize TextAction::sizeHint() const {
    // Must be the same font as in paintEvent, or the title would no longer match the width
    // reserved for it.
    const double text = QFontMetricsF(interfaceFont(11.5, QFont::Medium)).horizontalAdvance(title_);
    return {static_cast<int>(std::ceil(text + 18)), 24};
}

void TextAction::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    paintFaded(painter, *this, enabled ? 1 : disabledOpacity, [&](QPainter& p) {
        // A disabled button gets no wash and keeps the dim colour, whatever the hover blend says.
        const bool lit = enabled;
        paintHoverWash(p, rect(), lit ? hoverBlend(Palette::inkColor(0), hoverWash()) : QColor(Qt::transparent));
        p.setPen(lit ? hoverBlend(Palette::textDimColor(), Palette::textColor()) : Palette::textDimColor());
        p.setFont(interfaceFont(11.5, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter, title_);
    });
}

}  // namespace lumivane
