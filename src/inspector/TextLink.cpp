/*
 * Draws a word as a button sized to its text. The base class receives one fixed callback that
 * looks up action_ at each click, so setAction takes effect without involving the base.
 */
#include "inspector/TextLink.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

TextLink::TextLink(QString title, std::function<void()> action, QWidget* parent)
    : ChromeButton([this] {
          // The base is constructed before action_, so the lambda reads the member when clicked
          // and must not be run during construction.
          if (action_) action_();
      }, parent),
      action_(std::move(action)) {
    setFont(interfaceFont(11.5, QFont::Medium));
    setText(std::move(title));
    // Tab can reach the link, but a click does not take the focus from another widget.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextLink::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    updateGeometry();
}

void TextLink::setAction(std::function<void()> action) { action_ = std::move(action); }

QSize TextLink::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
            static_cast<int>(std::ceil(metrics.height()))};
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor ink = hoverBlend(Palette::textDimColor(), Palette::accentColor());
    painter.setPen(keyboardFocus() ? Palette::accentColor() : ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (keyboardFocus()) {
        const QFontMetricsF metrics(font());
        // Places the focus underline just below the baseline, estimated from the centred text's
        // ascent.
        const double y = rect().center().y() + metrics.ascent() / 2 + 1.5;
        painter.drawLine(QPointF(1, y), QPointF(width() - 1, y));
    }
}

}  // namespace lumivane
