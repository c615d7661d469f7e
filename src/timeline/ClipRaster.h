#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

class QPainter;

namespace lumivane {

// Direct drawing into the timeline's paint image for the shapes a clip face is made of, at a fraction of
// what the general painter costs for thousands of small clips: rectangles with soft edges, the rounded
// clip body as a clip (what is drawn inside it is blended back out at its edge by coverage), its outline,
// waveform and fade columns, a curve one point wide, and pictures placed pixel for pixel.
//
// Coordinates are the painter's logical ones; the painter's transform must only scale and move (the dense
// screens' device pixel ratio). Edges are antialiased by the area a shape covers of each pixel (corners by
// the distance to the corner's centre). Colours are sRGB with alpha, drawn over what is there, times
// `opacity`.
//
// Thread contract: one raster per thread; rasters on several threads may paint one image at once where
// what they draw does not meet. A raster keeps nothing between calls but the pixels of an open shape clip.
class ClipRaster {
public:
    // A raster over the painter's device when it is a premultiplied ARGB32 image and the painter's
    // transform only scales and moves; none otherwise.
    static std::optional<ClipRaster> over(QPainter& painter);

    // Logical to device pixels.
    QRectF toDevice(const QRectF& rect) const;
    // The whole device pixels a logical rectangle touches, within the image.
    QRect devicePixels(const QRectF& rect) const;
    double scale() const { return sx_; }
    // std::round and std::lround (halves away from zero), worked out in place: the difference of a value
    // and its truncation is exact, as is the truncation below 2^52.
    static double roundHalfAway(double v) {
        if (!(std::abs(v) < 4.0e15)) return std::round(v);
        double t = static_cast<double>(static_cast<long long>(v));
        const double rest = v - t;
        if (rest >= 0.5)
            t += 1;
        else if (rest <= -0.5)
            t -= 1;
        return t;
    }
    static long nearest(double v) {
        const double r = roundHalfAway(v);
        return std::abs(r) < 9.0e18 ? static_cast<long>(r) : std::lround(v);
    }

    // A colour at an opacity as the functions below take it: premultiplied ARGB32.
    struct Paint {
        QRgb value = 0;
        friend bool operator==(const Paint&, const Paint&) = default;
    };
    static Paint paint(const QColor& colour, double opacity = 1);
    // A paint at a further opacity.
    static Paint faded(Paint paint, double opacity);

    void fillRect(const QRectF& rect, Paint paint);
    // Whole device pixels, without soft edges: the fill of a shape clip, whose edge the clip softens.
    // `held`: the fill may wait for what is drawn next (a picture over it then copies its pixels in place of
    // blending them); only where nothing but the raster draws before the next raster call.
    void fillPixels(const QRect& pixels, Paint paint, bool held = false);
    void fillRect(const QRectF& rect, const QColor& colour, double opacity = 1) { fillRect(rect, paint(colour, opacity)); }

    // A closed area under an outline: from `bottom` up to the outline (points by x, heights in between
    // taken along the straight lines between them), between the first point's x and the last one's.
    void fillUnder(const std::vector<QPointF>& outline, double bottom, Paint paint);
    // A closed area above a curve (points by x): from `top` down to the curve.
    void fillAbove(const std::vector<QPointF>& curve, double top, Paint paint);
    // A line `width` wide along a curve whose x only grows (or only shrinks).
    void strokeCurve(const std::vector<QPointF>& curve, double width, Paint paint);
    // The outline of a rounded rectangle, centred on its edge.
    void strokeRoundedRect(const QRectF& rect, double radius, double width, Paint paint);
    void strokeRoundedRect(const QRectF& rect, double radius, double width, const QColor& colour, double opacity = 1) {
        strokeRoundedRect(rect, radius, width, paint(colour, opacity));
    }

    // A picture drawn 1:1 with its top left at device pixel `at`, only where it meets `clip` (device pixels).
    void blit(const QImage& picture, QPoint at, const QRect& clip, double opacity = 1);
    // The picture (premultiplied ARGB32 or RGB32) as blit draws it at `opacity` over pixels that all hold
    // `under`, for blitOver.
    static QImage composite(const QImage& picture, double opacity, QRgb under);
    // As blit, with `over` what composite(picture, opacity, under) made: a pixel that holds `under` takes
    // its result from there (a tile mostly lies over its clip's even fill), others are worked out.
    void blitOver(const QImage& picture, const QImage& over, QRgb under, QPoint at, const QRect& clip, double opacity);
    // The device pixel at `at`, which must lie in the image.
    QRgb pixel(QPoint at) {
        settle();
        return row(at.y())[at.x()];
    }
    // What a picture drawn at `at` would find there: pixel(at), known without drawing a held fill.
    QRgb under(QPoint at);

    // Clipping to a rounded rectangle. begin keeps the pixels of the shape's edge (where it covers a pixel
    // partly or not at all) and returns the device pixels it spans; draw inside those; end blends the
    // edge back: each kept pixel becomes what was drawn times the shape's coverage plus what was there
    // times the rest, so what was drawn is cut to the soft-edged shape. Clips do not nest.
    QRect beginShapeClip(const QRectF& rect, double radius);
    void endShapeClip();
    // endShapeClip() and then strokeRoundedRect(rect, radius, width, paint), in one walk over the pixels
    // the clip's edge and the outline share.
    void endShapeClip(const QRectF& rect, double radius, double width, Paint paint);

    // How much of a device pixel a rounded rectangle (device coordinates) covers, 0 to 1.
    struct Shape {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r = 0;
        double coverage(int px, int py) const;
    };

private:
    struct Kept {
        QRgb* pixel;
        QRgb before;
        unsigned coverage;  // 0 to 255
    };

    ClipRaster(QImage& image, double sx, double sy, double dx, double dy);
    Shape deviceShape(const QRectF& rect, double radius) const;
    // The x range of pixels in row py that a shape surely covers whole: [from, to).
    static void wholeColumns(const Shape& shape, int py, int& from, int& to);
    void fillColumns(const std::vector<QPointF>& curve, double edge, bool under, QRgb source);
    void fillNow(const QRect& area, QRgb value);
    // Draws a held fill.
    void settle();
    struct HeldFill {
        QRect area;
        QRgb value = 0;
        bool on = false;
    };
    HeldFill heldFill_;
    // The paint at a partial coverage, kept for the paint most recently asked for (outlines of many clips
    // share one).
    QRgb covered(QRgb paint, unsigned coverage);
    // The paint at every coverage (entry c: as covered() gives it), kept for the few paints a pass outlines
    // clips with.
    const QRgb* coveredTable(QRgb paint);

    uchar* bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    int width_ = 0;
    int height_ = 0;
    double sx_ = 1, sy_ = 1, dx_ = 0, dy_ = 0;
    struct Column {
        int x;
        unsigned coverage;
    };

    std::vector<Kept> kept_;
    // A shape clip wholly inside the image keeps only what was under its edge, in the order of its mask's
    // partial offsets from `keptOrigin_`.
    const void* keptOffsets_ = nullptr;
    QRgb* keptOrigin_ = nullptr;
    std::array<long long, 6> keptKey_{};  // the kept shape's mask
    int keptOriginX_ = 0;
    int keptOriginY_ = 0;
    std::vector<QRgb> keptBefore_;
    // Results of the edge blend and of outline paint over a pixel, one slot per coverage: neighbouring
    // edge pixels mostly blend the same two colours. A slot holds its inputs, so it is always right
    // (all zero is a true entry: nothing over nothing gives nothing).
    struct Blended {
        QRgb over = 0;
        QRgb under = 0;
        QRgb result = 0;
    };
    std::array<Blended, 256> edgeBlends_{};
    std::array<Blended, 256> outlineBlends_{};
    // Results of an edge blend with an outline over it (`line` the outline's paint at its coverage, 0 for
    // none), kept by their inputs: the clips of a pass repeat a few colours at a few coverages. All zero is
    // a true entry.
    struct Joined {
        QRgb drawn = 0;
        QRgb before = 0;
        QRgb line = 0;
        unsigned edge = 0;
        QRgb result = 0;
    };
    static constexpr int joinedBits = 11;
    std::array<Joined, std::size_t{1} << joinedBits> joined_{};
    QRgb joinedResult(QRgb drawn, QRgb before, unsigned edge, QRgb line);
    // A paint over a pixel at a coverage, kept the same way (`drawn` the pixel, `before` the paint, `edge`
    // the coverage).
    static constexpr int oversBits = 9;
    std::array<Joined, std::size_t{1} << oversBits> overs_{};
    void coverKept(QRgb& destination, QRgb source, unsigned c);
    std::vector<Column> columns_;
    QRgb coveredPaint_ = 0;
    unsigned coveredGeneration_ = 1;
    std::array<QRgb, 256> coveredValues_{};
    std::array<unsigned, 256> coveredGenerations_{};
    struct CoveredTable {
        QRgb paint = 0;
        std::array<QRgb, 256> values{};
    };
    std::array<CoveredTable, 8> coveredTables_{};
    std::size_t coveredTableCount_ = 0;
    std::size_t nextCoveredTable_ = 0;

    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_); }
    // Pixels from one row to the next.
    qsizetype stride() const { return bytesPerLine_ / static_cast<qsizetype>(sizeof(QRgb)); }
};

}  // namespace lumivane
