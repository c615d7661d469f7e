#include "settings/Glyph.h"

#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>
#include <utility>

#include "settings/CachedPicture.h"
#include "settings/LineIcon.h"
#include "settings/SolidIcon.h"
#include "settings/SymbolRegistry.h"
#include "settings/TextFrameIcon.h"

namespace lumivane {

namespace {

constexpr double lineWidth = 1.3;

bool isFramedIcon(std::string_view symbol) { return symbol == "solid" || symbol == "textformat"; }

// The stroke of a stroked registry symbol: about a tenth of the size at the regular weight, heavier
// with the weight.
double strokeWidth(double size, QFont::Weight weight) {
    return size * (0.09 + (static_cast<int>(weight) - QFont::Normal) / 300.0 * 0.05);
}

}  // namespace

Glyph::Glyph(QString symbol, double size, QFont::Weight weight, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), size_(size), weight_(weight) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Glyph::setSymbol(QString symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

void Glyph::setColor(std::optional<QColor> color) {
    color_ = std::move(color);
    update();
}

QSize Glyph::sizeHint() const {
    return frameSize(symbol_.toStdString(), size_).toSize().expandedTo(QSize(1, 1));
}

QSizeF Glyph::frameSize(std::string_view symbol, double size) {
    if (isFramedIcon(symbol)) return {size * 1.15, size * 0.86};
    return {size * 1.2, size * 1.2};
}

bool Glyph::isKnown(std::string_view symbol) {
    return LineIcon::contains(symbol) || isFramedIcon(symbol) || SymbolRegistry::find(symbol) != nullptr;
}

void Glyph::paint(QPainter& painter, const QRectF& box, std::string_view symbol, double size,
                  QFont::Weight weight, const QColor& color) {
    QRectF frame(QPointF(), frameSize(symbol, size));
    frame.moveCenter(box.center());
    if (!isKnown(symbol) || frame.isEmpty()) return;

    const QString key = QStringLiteral("glyph|%1|%2|%3|%4")
                            .arg(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())))
                            .arg(size)
                            .arg(static_cast<int>(weight))
                            .arg(color.rgba64().toArgb32());
    paintCached(painter, frame.topLeft(), frame.size(), key, [&](QPainter& onPicture) {
        drawSymbol(onPicture, QRectF(QPointF(), frame.size()), symbol, size, weight, color);
    });
}

void Glyph::drawSymbol(QPainter& painter, const QRectF& frame, std::string_view symbol, double size,
                       QFont::Weight weight, const QColor& color) {
    if (symbol == "solid") {
        SolidIcon{lineWidth}.paint(painter, frame, color);
        return;
    }
    if (symbol == "textformat") {
        TextFrameIcon{lineWidth}.paint(painter, frame, color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (LineIcon::contains(symbol)) {
        QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(LineIcon::path(symbol, frame), pen);
    } else if (const SymbolShape* shape = SymbolRegistry::find(symbol)) {
        QTransform toFrame;
        toFrame.translate(frame.x(), frame.y());
        toFrame.scale(frame.width() / 16, frame.height() / 16);
        const QPainterPath path = toFrame.map(shape->path);
        if (shape->filled)
            painter.fillPath(path, color);
        else
            painter.strokePath(path, QPen(color, strokeWidth(size, weight), Qt::SolidLine, Qt::RoundCap,
                                          Qt::RoundJoin));
    }
    painter.restore();
}

void Glyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), symbol_.toStdString(), size_, weight_,
          color_.value_or(palette().color(foregroundRole())));
}

}  // namespace lumivane
