#include "render/TextBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <QTextOption>

namespace lumivane {

namespace {

// 72 dots per inch in dots per metre, as QImage keeps it (QImage reports it back as 72 dpi).
constexpr int dotsPerMetreAt72 = 2835;
constexpr int largestSide = 16383;

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

// The formats of text[start, end), counted from `start`.
QList<QTextLayout::FormatRange> formatsWithin(const QList<QTextLayout::FormatRange>& formats, int start, int end) {
    QList<QTextLayout::FormatRange> within;
    for (const QTextLayout::FormatRange& range : formats) {
        const int from = std::max(range.start, start), to = std::min(range.start + range.length, end);
        if (from < to) within.push_back({from - start, to - from, range.format});
    }
    return within;
}

}  // namespace

TextBlock::TextBlock(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                     double wrapWidth)
    : device_(makeBitmap(1, 1)), font_(font), wrapWidth_(wrapWidth) {
    // Words are what lies between the places where a line may break (their spaces after them).
    int laidOut = 0;  // the text before this is laid out
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int wordStart = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1 && height_ <= largestSide; at = breaks.toNextBoundary()) {
        int wordEnd = int(at);
        while (wordEnd > wordStart && text[wordEnd - 1].isSpace()) --wordEnd;
        if (wordEnd - wordStart > longWord && wordStart >= laidOut) {
            // Wider than a line: it begins a line of its own and is broken anywhere; its last piece goes
            // on with the words after it. The words before it see it, so that their last line ends as
            // it would before it.
            QTextLayout probe(text.mid(wordStart, wordEnd - wordStart), font, &device_);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAnywhere);
            probe.setTextOption(option);
            probe.beginLayout();
            int lines = 0;
            for (; lines < 2; ++lines) {
                QTextLine line = probe.createLine();
                if (!line.isValid()) break;
                line.setLeadingIncluded(true);
                line.setLineWidth(wrapWidth_);
            }
            probe.endLayout();
            if (lines == 2) {
                direction_ = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
                if (laidOut < wordStart) layOut(text, laidOut, wordEnd, formats, false, wordStart);
                laidOut = layOut(text, wordStart, wordEnd, formats, true, std::numeric_limits<int>::max());
            }
        }
        wordStart = int(at);
    }
    if (height_ <= largestSide) layOut(text, laidOut, int(text.size()), formats, false, std::numeric_limits<int>::max());
}

int TextBlock::layOut(const QString& text, int start, int end, const QList<QTextLayout::FormatRange>& formats,
                      bool anywhere, int stopAt) {
    Piece piece;
    piece.start = start;
    piece.layout = std::make_unique<QTextLayout>(text.mid(start, end - start), font_, &device_);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (direction_) option.setTextDirection(*direction_);
    piece.layout->setTextOption(option);
    piece.layout->setFormats(formatsWithin(formats, start, end));
    piece.layout->beginLayout();
    double y = height_;
    // (A line made but not laid out here is laid out whole by endLayout(); it is not kept. The lines
    // stop before one is made past the largest side, which would lay out all the rest.)
    while (y <= largestSide) {
        QTextLine line = piece.layout->createLine();
        if (!line.isValid() || start + line.textStart() >= stopAt) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(wrapWidth_);
        line.setPosition(QPointF(0, y));
        piece.lines.push_back(line);
        y += line.height();
    }
    piece.layout->endLayout();
    int next = end;
    if (anywhere && !piece.lines.empty() && y <= largestSide) {
        next = start + piece.lines.back().textStart();
        y -= piece.lines.back().height();
        piece.lines.pop_back();
    }
    for (const QTextLine& line : piece.lines) width_ = std::max(width_, line.naturalTextWidth());
    height_ = y;
    pieces_.push_back(std::move(piece));
    return next;
}

TextBlock::~TextBlock() = default;

std::vector<std::pair<int, int>> TextBlock::lineRanges() const {
    std::vector<std::pair<int, int>> ranges;
    for (const Piece& piece : pieces_)
        for (const QTextLine& line : piece.lines) ranges.emplace_back(piece.start + line.textStart(), line.textLength());
    return ranges;
}

QPointF TextBlock::layoutOrigin(QPointF origin, double boxWidth) const {
    // The lines were centred on the wrap width; move that centre onto the box's.
    return QPointF(origin.x() + (boxWidth - wrapWidth_) / 2, origin.y());
}

void TextBlock::draw(QPainter& painter, QPointF origin, double boxWidth) const {
    const QPointF at = layoutOrigin(origin, boxWidth);
    for (const Piece& piece : pieces_)
        for (const QTextLine& line : piece.lines) line.draw(&painter, at);
}

void TextBlock::strokeOutline(QPainter& painter, QPointF origin, double boxWidth, const QPen& pen) const {
    const QPointF at = layoutOrigin(origin, boxWidth);
    QPainterPath outline;
    for (const Piece& piece : pieces_)
        for (const QTextLine& line : piece.lines)
            for (const QGlyphRun& run : line.glyphRuns()) {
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
