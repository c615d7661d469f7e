#include "inspector/TextLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

namespace lumivane {

TextLabel::TextLabel(QString text, QFont font, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(std::move(color)) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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

QString TextLabel::shownText() const {
    return QFontMetricsF(font()).elidedText(text_, elide_, width());
}

QSize TextLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize TextLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_ ? color_() : palette().color(foregroundRole()));
    painter.drawText(rect(), static_cast<int>(alignment_), shownText());
}

}  // namespace lumivane
