// Text laid out for titles and captions: a word wider than a line is broken on its own, and the block
// still comes out line for line and pixel for pixel as one layout of the whole text draws it.
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "render/TextBlock.h"

namespace lumivane {
namespace {

QFont boldFont(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    font.setPointSizeF(size);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The text as one platform layout lays it out and draws it, the way a text block places its lines.
struct OneLayout {
    std::vector<std::pair<int, int>> lines;
    std::optional<QImage> image;
};

OneLayout oneLayout(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                    double wrapWidth, double margin, const std::optional<QPen>& outline) {
    QImage device = TextBlock::makeBitmap(1, 1);
    QTextLayout layout(text, font, &device);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    OneLayout out;
    double y = 0, width = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
        out.lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const auto size = TextBlock::bitmapSize(width, y, margin);
    if (!size) return out;
    QImage image = TextBlock::makeBitmap(size->width(), size->height());
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QPointF at(margin + (std::ceil(width) - wrapWidth) / 2, margin);
    if (outline) {
        QPainterPath path;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                path.addPath(run.rawFont().pathForGlyph(glyphs[i]).translated(at + positions[i]));
        }
        painter.strokePath(path, *outline);
    }
    layout.draw(&painter, at);
    painter.end();
    out.image = image;
    return out;
}

QList<QTextLayout::FormatRange> coloured(const QString& text, int redUntil) {
    QTextCharFormat red, blue;
    red.setForeground(QColor(255, 40, 40));
    blue.setForeground(QColor(40, 40, 255));
    return {{0, redUntil, red}, {redUntil, int(text.size()) - redUntil, blue}};
}

TEST(TextBlock, AWordWiderThanALineComesOutAsOneLayoutOfTheWholeTextDrawsIt) {
    // Words of more letters than TextBlock::longWord, several lines long.
    const QString word(300, QChar('W')), narrow(400, QChar('i')), ls(QChar::LineSeparator);
    const QString accented = QString::fromUtf8("e\xCC\x81").repeated(200);  // e and a combining accent
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"words, the word, words", "hello world " + word + " and words after it"},
        {"the word alone", word},
        {"joined to a word before it", "start" + word},
        {"after a line break, before another", "a line" + ls + word + ls + "next"},
        {"narrow letters", "abc " + narrow + " x"},
        {"two of them", "words " + word + "   " + word + " end"},
        {"after an empty line", "x" + ls + ls + word},
        {"between hyphens", "ab-" + word + "-cd ef"},
        {"letters with accents", accented + " t"},
        {"a line break at the end", word + ls},
        {"short words only", "short words only here"},
    };
    const QFont font = boldFont(14);
    const double wrap = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto formats = coloured(c.text, int(c.text.size()) / 3);
        // Captions stroke the glyphs' outlines too (slow to draw, so for the first case only).
        std::vector<std::optional<QPen>> outlines{std::nullopt};
        if (&c == cases) outlines.emplace_back(QPen(Qt::black, 3));
        for (const auto& outline : outlines) {
            const TextBlock block(c.text, font, formats, wrap);
            const OneLayout expected = oneLayout(c.text, font, formats, wrap, 5, outline);
            EXPECT_EQ(block.lineRanges(), expected.lines);
            const auto drawn = block.render(5, outline);
            ASSERT_TRUE(drawn && expected.image);
            EXPECT_EQ(drawn->size(), expected.image->size());
            EXPECT_TRUE(*drawn == *expected.image) << "pixels differ";
        }
    }
}

// A block is refused once its lines are taller than a bitmap may be, so laying out stops there, whatever
// follows (here a word of 65,536 letters, which laid out whole would be some 70 times as tall).
TEST(TextBlock, LayingOutStopsPastTheTallestBitmap) {
    const QFont font = boldFont(110);
    for (const QString& text : {QString(65536, QChar('x')), QString("many words ").repeated(6000)}) {
        const TextBlock block(text, font, {}, 1805);
        EXPECT_GT(block.height(), 16383);
        EXPECT_LT(block.height(), 16383 + 300);
        EXPECT_FALSE(block.render(28));
    }
}

}  // namespace
}  // namespace lumivane
