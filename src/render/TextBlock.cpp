#include "render/TextBlock.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>
#include <QRawFont>
#include <QTextLine>
#include <QTextOption>

namespace lumivane {

namespace {

// 72 dots per inch in dots per metre, as QImage keeps it (QImage reports it back as 72 dpi).
constexpr int dotsPerMetreAt72 = 2835;
constexpr int largestSide = 16383;

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

TextBlock::TextBlock(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                     double wrapWidth)
    : device_(makeBitmap(1, 1)), layout_(std::make_unique<QTextLayout>(text, font, &device_)), wrapWidth_(wrapWidth) {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setFormats(formats);
    layout_->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(wrapWidth_);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width_ = std::max(width_, line.naturalTextWidth());
    }
    layout_->endLayout();
    height_ = y;
}

TextBlock::~TextBlock() = default;

QPointF TextBlock::layoutOrigin(QPointF origin, double boxWidth) const {
    // The lines were centred on the wrap width; move that centre onto the box's.
    return QPointF(origin.x() + (boxWidth - wrapWidth_) / 2, origin.y());
}

void TextBlock::draw(QPainter& painter, QPointF origin, double boxWidth) const {
    layout_->draw(&painter, layoutOrigin(origin, boxWidth));
}

void TextBlock::strokeOutline(QPainter& painter, QPointF origin, double boxWidth, const QPen& pen) const {
    const QPointF at = layoutOrigin(origin, boxWidth);
    QPainterPath outline;
    for (const QGlyphRun& run : layout_->glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            outline.addPath(font.pathForGlyph(glyphs[i]).translated(at + positions[i]));
    }
    painter.strokePath(outline, pen);
}

std::optional<QImage> TextBlock::render(double margin, const std::optional<QPen>& outline) const {
    const std::optional<QSize> size = bitmapSize(width_, height_, margin);
    if (!size) return std::nullopt;
    QImage image = makeBitmap(size->width(), size->height());
    if (image.isNull()) return std::nullopt;
    QPainter painter(&image);
    if (!painter.isActive()) return std::nullopt;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPointF origin(margin, margin);
    const double boxWidth = std::ceil(width_);
    if (outline) strokeOutline(painter, origin, boxWidth, *outline);
    draw(painter, origin, boxWidth);
    painter.end();
    return image;
}

std::optional<QSize> TextBlock::bitmapSize(double width, double height, double margin) {
    const double w = 2 * margin + std::ceil(width);
    const double h = 2 * margin + std::ceil(height);
    if (!(w >= 1 && w <= largestSide && h >= 1 && h <= largestSide)) return std::nullopt;
    return QSize(int(w), int(h));
}

QImage TextBlock::makeBitmap(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(dotsPerMetreAt72);
    image.setDotsPerMeterY(dotsPerMetreAt72);
    return image;
}

QColor TextBlock::color(const RGBA& rgba) {
    return QColor::fromRgbF(float(unit(rgba.r)), float(unit(rgba.g)), float(unit(rgba.b)), float(unit(rgba.a)));
}

QString TextBlock::withLineSeparators(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    out.replace(QChar('\r'), QChar::LineSeparator);
    out.replace(QChar('\n'), QChar::LineSeparator);
    return out;
}

}  // namespace lumivane
