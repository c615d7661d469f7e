/*
 * Turns caption blocks into timed lines and each line into a placed picture. The main thread calls
 * layers() first, which sets up the one shared font and splits blocks into spans; image() then
 * serves each frame, taking the line from a shared cache or from draw(), and places it anew on
 * every call. Sizes follow the frame's short side, so a line keeps its proportions at any render
 * size.
 */
#include "render/CaptionRenderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QFontDatabase>
#include <QPen>
#include <QTextCharFormat>

#include "model/Hashing.h"
#include "render/ImageCache.h"
#include "render/TextBlock.h"

namespace lumivane::CaptionRenderer {

namespace {

constexpr std::size_t cacheLimit = 400;  // emptied when it holds more than this
constexpr double wrapFraction = 0.86;    // lines wrap at this share of the frame width
constexpr double spaceKerning = 0.06;    // extra advance of a space, in font sizes
constexpr double outlineWidth = 0.22;    // outline pen, in font sizes (half of it shows outside)

struct Key {
    std::vector<std::string> words;
    std::optional<std::int64_t> lit;
    CaptionStyle style;
    int w = 0;
    int h = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        std::size_t seed = hashValue(key.style);
        for (const std::string& word : key.words) hashCombine(seed, std::hash<std::string>()(word));
        // No lit word hashes as a fixed constant; should that collide with an index, the equality
        // check still tells the two keys apart.
        hashCombine(seed, key.lit ? std::hash<std::int64_t>()(*key.lit) : 0x51ed27);
        hashCombine(seed, std::hash<int>()(key.w));
        hashCombine(seed, std::hash<int>()(key.h));
        return seed;
    }
};

ImageCache<Key, KeyHash>& cache() {
    static ImageCache<Key, KeyHash> lines(cacheLimit, cacheBytes);
    return lines;
}

std::once_flag fontOnce;
// Written once, inside prepareFont's call_once, and only copied afterwards, which is why threads
// can read it without a lock.
QFont& heavyFont() {
    static QFont font;
    return font;
}

}  // namespace

void prepareFont() {
    std::call_once(fontOnce, [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(QFont::ExtraBold);
        font.setHintingPreference(QFont::PreferNoHinting);
        heavyFont() = font;
    });
}

// A style size of 54 gives 54 on both 1920×1080 and 1080×1920, and 36 on 1280×720.
double fontSize(const CaptionStyle& style, double frameWidth, double frameHeight) {
    return std::min(frameWidth, frameHeight) * style.size / 1080.0;
}

QFont font(double size) {
    prepareFont();
    QFont font = heavyFont();
    font.setPointSizeF(size);
    return font;
}

QPoint placement(QSize line, const CaptionStyle& style, double frameWidth, double frameHeight) {
    const double x = (frameWidth - line.width()) / 2;
    // Measured up from the frame's bottom edge. A 600×100 line at y 0.9 on 1920×1080 gets 108 − 50
    // = 58, so its top is 1080 − 58 − 100 = 922. The outer min comes last, so a line taller than
    // the frame goes negative here and its top lands on 0.
    const double bottom =
        std::min(frameHeight - line.height(), std::max(0.0, (1 - style.y) * frameHeight - line.height() / 2.0));
    const double left = std::round(x);
    const double fromBottom = std::round(bottom);
    return QPoint(int(left), int(std::round(frameHeight - fromBottom - line.height())));
}

std::size_t cachedCount() { return cache().count(); }

std::size_t cachedByteCount() { return cache().bytes(); }

std::vector<CaptionLayer> layers(const std::vector<CaptionBlock>& blocks, const CaptionStyle& style) {
    prepareFont();
    std::vector<CaptionLayer> out;
    for (const CaptionBlock& block : blocks) {
        std::vector<std::string> texts;
        texts.reserve(block.words.size());
        for (const CaptionBlock::Word& word : block.words) texts.push_back(word.text);
        const std::size_t n = block.words.size();
        if (style.highlight && n > 1) {
            for (std::size_t i = 0; i < n; ++i) {
                // Spans run from word start to word start, with the block's own ends outermost, so
                // pauses leave no gap. A block of 0 to 3 s with words at 0.2, 1 and 2 gives 0–1,
                // 1–2 and 2–3. A word starting together with the next has an empty span and is
                // dropped.
                const double start = i == 0 ? block.start : block.words[i].start;
                const double end = i + 1 < n ? block.words[i + 1].start : block.end;
                if (start < end) out.push_back(CaptionLayer{start, end, texts, std::int64_t(i), style});
            }
        } else {
            std::optional<std::int64_t> lit;
            if (style.highlight) lit = 0;
            out.push_back(CaptionLayer{block.start, block.end, texts, lit, style});
        }
    }
    return out;
}

std::optional<QImage> draw(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                           const CaptionStyle& style, double frameWidth, double frameHeight) {
    // Written as negated comparisons so that NaN is refused too.
    if (words.empty() || !(frameWidth > 0) || !(frameHeight > 0)) return std::nullopt;
    const double size = fontSize(style, frameWidth, frameHeight);
    if (!(size > 0) || !std::isfinite(size)) return std::nullopt;
    const QFont captionFont = font(size);

    // The words joined by single spaces; every space carries the extra kerning.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat space;
    space.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    space.setFontLetterSpacing(spaceKerning * size);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // Ranges are recorded before their text is appended, so the current length is the
            // start offset, counted in QString's UTF-16 units rather than the UTF-8 bytes of the
            // input.
            formats.push_back({int(text.size()), 1, space});
            text += QChar(' ');
        }
        const QString word = TextBlock::withLineSeparators(QString::fromStdString(words[i]));
        QTextCharFormat format;
        const bool isLit = lit && *lit == std::int64_t(i);
        format.setForeground(TextBlock::color(isLit ? style.highlightColor : style.textColor));
        formats.push_back({int(text.size()), int(word.size()), format});
        text += word;
    }
    const TextBlock block(text, captionFont, formats, wrapFraction * frameWidth);

    std::optional<QPen> outline;
    // The pen is centred on the glyph edge: at size 50 it is 11 wide, 5.5 of it outside.
    if (style.outline)
        outline = QPen(TextBlock::color(style.outlineColor), outlineWidth * size, Qt::SolidLine, Qt::RoundCap,
                       Qt::RoundJoin);
    return block.render(std::ceil(size * 0.3), outline);
}

std::optional<PlacedImage> image(const std::vector<std::string>& words, std::optional<std::int64_t> lit,
                                 const CaptionStyle& style, double frameWidth, double frameHeight) {
    // The upper bound keeps the conversions to int below in range.
    if (words.empty() || !(frameWidth > 0) || !(frameHeight > 0) || !std::isfinite(frameWidth) ||
        !std::isfinite(frameHeight) || frameWidth > 1e9 || frameHeight > 1e9)
        return std::nullopt;
    Key key{words, lit, style, int(frameWidth), int(frameHeight)};
    // The lock is not held while drawing, so two threads missing the same line may both draw it;
    // the later store replaces the earlier picture.
    std::optional<QImage> line = cache().find(key);
    if (!line) {
        line = draw(words, lit, style, frameWidth, frameHeight);
        if (!line) return std::nullopt;
        cache().store(std::move(key), *line);
    }
    // Uses the exact frame size, whereas the key drops fractions.
    const QPoint at = placement(line->size(), style, frameWidth, frameHeight);
    return PlacedImage{*line, at.x(), at.y()};
}

}  // namespace lumivane::CaptionRenderer
