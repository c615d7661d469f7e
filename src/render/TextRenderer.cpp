/*
 * Turns a title style into a picture with a position on the canvas: the font is resolved at a
 * point size scaled from the canvas height, the text is laid out and drawn with it, and the result
 * is centred on the style's point. Font lookup is kept apart from drawing, so a caller can look
 * the font up first and hand it to the longer render overload. Drawn pictures pass through one
 * shared cache, while the position is worked out on every call.
 */
#include "render/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include <QFontDatabase>
#include <QStringList>

#include "model/Hashing.h"
#include "render/FontFamilies.h"
#include "render/ImageCache.h"
#include "render/TextBlock.h"
#include "render/TitleText.h"

namespace lumivane::TextRenderer {

namespace {

constexpr std::size_t cacheLimit = 64;  // emptied when it holds more than this
constexpr double wrapFraction = 0.94;   // lines wrap at this share of the canvas width

// The font is not part of the key, so the font given to render must be the one titleFont returns
// for the same style and canvas height; otherwise a picture drawn with another font would be found
// under this key.
struct Key {
    TextStyle style;
    int w = 0;
    int h = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        std::size_t seed = hashValue(key.style);
        hashCombine(seed, std::hash<int>()(key.w));
        hashCombine(seed, std::hash<int>()(key.h));
        return seed;
    }
};

ImageCache<Key, KeyHash>& cache() {
    static ImageCache<Key, KeyHash> titles(cacheLimit, cacheBytes);
    return titles;
}

// Pixels around a title's text on each side.
double marginFor(double fontSize) { return std::ceil(fontSize * 0.25); }

// Makes names comparable whatever their spaces and case, but keeps hyphens, which is why fontNamed
// builds a separate hyphenated candidate: "DejaVuSans-Bold" becomes "dejavusans-bold".
QString squeezed(const QString& name) {
    QString out = name;
    out.remove(QChar(' '));
    return out.toLower();
}

// A family and style whose full name ("DejaVu Sans Bold") or PostScript-like name
// ("DejaVuSans-Bold") is `name`.
std::optional<QFont> fontNamed(const QString& name, double size) {
    const QString wanted = squeezed(name);
    for (const QString& family : installedFontFamilies()) {
        // Both candidates below begin with the squeezed family, so this skips the style query
        // without losing a match.
        if (!wanted.startsWith(squeezed(family))) continue;
        for (const QString& style : QFontDatabase::styles(family)) {
            const QString full = squeezed(family + " " + style);
            const QString postScript = squeezed(family) + "-" + squeezed(style);
            if (wanted == full || wanted == postScript) {
                // This lookup takes a whole point size of at least 1; the exact fractional size is
                // set right after.
                QFont font = QFontDatabase::font(family, style, std::max(1, int(size)));
                font.setPointSizeF(size);
                return font;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

double fontSize(const TextStyle& style, double canvasHeight) { return style.size * canvasHeight / 1080.0; }

QFont font(const TextStyle& style, double size) {
    QFont font;
    const QString name = QString::fromStdString(style.fontName);
    if (!name.isEmpty() && QFontDatabase::hasFamily(name)) {
        font = QFont(name);
        font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    } else if (auto named = name.isEmpty() ? std::nullopt : fontNamed(name, size)) {
        // A font found by its full name keeps the weight of its own style, so the style's bold
        // flag has no effect here.
        font = *named;
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    }
    font.setPointSizeF(size);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::optional<QSize> bitmapSize(double textWidth, double textHeight, double fontSize) {
    return TextBlock::bitmapSize(textWidth, textHeight, marginFor(fontSize));
}

QPoint placement(QSize bitmap, const TextStyle& style, double canvasWidth, double canvasHeight) {
    const double x = std::round(style.x * canvasWidth - bitmap.width() / 2.0);
    // Rounding from the bottom decides the odd pixel. With a canvas height of 1080, y = 0.25 and a
    // bitmap 101 high, bottom is 810 − 50.5 = 759.5, rounded to 760, and the top is 1080 − 760 −
    // 101 = 219; rounding 219.5 from the top would give 220.
    const double bottom = std::round((1 - style.y) * canvasHeight - bitmap.height() / 2.0);
    return QPoint(int(x), int(std::round(canvasHeight - bottom - bitmap.height())));
}

std::size_t cachedCount() { return cache().count(); }

std::size_t cachedByteCount() { return cache().bytes(); }

std::optional<QFont> titleFont(const TextStyle& style, double canvasHeight) {
    const double size = fontSize(style, canvasHeight);
    // Written as !(size > 0) so that NaN is turned away too.
    if (style.string.empty() || !(size > 0) || !std::isfinite(size)) return std::nullopt;
    return font(style, size);
}

std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight) {
    const std::optional<QFont> looked = titleFont(style, canvasHeight);
    if (!looked) return std::nullopt;
    return render(style, canvasWidth, canvasHeight, *looked);
}

std::optional<PlacedImage> render(const TextStyle& style, double canvasWidth, double canvasHeight,
                                  const QFont& titleFont) {
    if (style.string.empty()) return std::nullopt;
    // Keeps the casts to int below defined. The finite test is needed as well, because NaN would
    // pass the comparison with 1e9.
    if (!std::isfinite(canvasWidth) || !std::isfinite(canvasHeight) || std::abs(canvasWidth) > 1e9 ||
        std::abs(canvasHeight) > 1e9)
        return std::nullopt;
    Key key{style, int(canvasWidth), int(canvasHeight)};
    std::optional<QImage> image = cache().find(key);
    if (!image) {
        const double size = fontSize(style, canvasHeight);
        if (!(size > 0) || !(canvasWidth > 0)) return std::nullopt;
        // No more than a title keeps, whatever the style was given.
        const std::string_view kept = keptTitleText(style.string);
        const QString text = TextBlock::withLineSeparators(QString::fromUtf8(kept.data(), qsizetype(kept.size())));
        QTextCharFormat format;
        format.setForeground(TextBlock::color(style.color));
        const TextBlock block(text, titleFont, {QTextLayout::FormatRange{0, int(text.size()), format}},
                              wrapFraction * canvasWidth);
        image = block.render(marginFor(size));
        // A failed drawing is not cached, so the next call tries it again.
        if (!image) return std::nullopt;
        cache().store(std::move(key), *image);
    }
    const QPoint at = placement(image->size(), style, canvasWidth, canvasHeight);
    return PlacedImage{*image, at.x(), at.y()};
}

}  // namespace lumivane::TextRenderer
