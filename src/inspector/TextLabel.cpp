/*
 * Paints a text in a colour fetched at paint time and measures it for layouts. Measuring,
 * shortening and painting all use the widget's own font, so they agree. Setters that change the
 * wanted size call updateGeometry as well as update; the others only repaint.
 */
#include "inspector/TextLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumivane {

namespace {

// Where the text lies when it breaks between words at a width.
QRectF wrappedBounds(const QFont& font, const QString& text, double width) {
    // The huge height leaves the number of lines unlimited, and the width is kept at 1 or more.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text);
}

}  // namespace

TextLabel::TextLabel(QString text, QFont font, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(std::move(color)) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Clicks and hover pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void TextLabel::setColor(std::function<QColor()> color) {
    color_ = std::move(color);
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextLabel::setElideMode(Qt::TextElideMode mode) {
    elide_ = mode;
    update();
}

void TextLabel::setWordWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth, and wrapped lines could be cut off.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QString TextLabel::shownText() const {
    if (wrap_) return text_;
    return QFontMetricsF(font()).elidedText(text_, elide_, width());
}

int TextLabel::lineCount() const {
    if (!wrap_) return 1;
    const double lines = wrappedBounds(font(), text_, width()).height() / QFontMetricsF(font()).lineSpacing();
    // Rounded because the measured height is rarely an exact multiple of the line spacing: 47.6
    // over 16 is 2.975, so 3 lines. Empty text still counts as one.
    return std::max(1, static_cast<int>(std::lround(lines)));
}

int TextLabel::heightForWidth(int width) const {
    if (!wrap_) return sizeHint().height();
    return std::max(sizeHint().height(), static_cast<int>(std::ceil(wrappedBounds(font(), text_, width).height())));
}

QSize TextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

// A zero minimum width lets a layout squeeze the label, which then shortens or wraps its text.
QSize TextLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_ ? color_() : palette().color(foregroundRole()));
    const int flags = static_cast<int>(alignment_) | (wrap_ ? int(Qt::TextWordWrap) : 0);
    painter.drawText(rect(), flags, shownText());
}

}  // namespace lumivane
