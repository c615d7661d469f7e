#include "timeline/ClipRaster.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace lumivane {

namespace {

// How much of [a, a + 1) lies in [lo, hi).
double overlap(double a, double lo, double hi) { return std::clamp(std::min(a + 1, hi) - std::max(a, lo), 0.0, 1.0); }

// Every channel of a premultiplied pixel times a / 255, two channels at a time.
inline QRgb byteMul(QRgb x, unsigned a) {
    unsigned t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Source over destination, both premultiplied.
inline void sourceOver(QRgb& destination, QRgb source) { destination = source + byteMul(destination, 255 - qAlpha(source)); }

// A coverage of 0 to 1 as 0 to 255.
inline unsigned coverageByte(double c) { return static_cast<unsigned>(std::clamp(c, 0.0, 1.0) * 255 + 0.5); }

// Draws `source` over the pixel where `c` (0 to 255) of it is covered.
inline void coverPixel(QRgb& destination, QRgb source, unsigned c) {
    if (c >= 255) {
        if (qAlpha(source) == 255)
            destination = source;
        else
            sourceOver(destination, source);
    } else if (c > 0) {
        sourceOver(destination, byteMul(source, c));
    }
}

// std::floor and std::ceil of a value clamped to ±1e9, as ints: the truncation, moved by one where it lies
// on the wrong side.
int floorInt(double v) {
    v = std::clamp(v, -1e9, 1e9);
    const int t = static_cast<int>(v);
    return t > v ? t - 1 : t;
}
int ceilInt(double v) {
    v = std::clamp(v, -1e9, 1e9);
    const int t = static_cast<int>(v);
    return t < v ? t + 1 : t;
}

// Where two rectangles meet (empty when either is), without the library call.
QRect meet(const QRect& a, const QRect& b) {
    if (a.isEmpty() || b.isEmpty()) return {};
    const int left = std::max(a.left(), b.left());
    const int top = std::max(a.top(), b.top());
    const int right = std::min(a.right(), b.right());
    const int bottom = std::min(a.bottom(), b.bottom());
    if (right < left || bottom < top) return {};
    return {QPoint(left, top), QPoint(right, bottom)};
}

// The curve's y at x along its straight pieces (x beyond the ends takes the end's y); `from` is where the
// search starts and moves on, for x that only grow.
double curveY(const std::vector<QPointF>& curve, double x, std::size_t& from) {
    if (x <= curve.front().x()) return curve.front().y();
    while (from + 1 < curve.size() && curve[from + 1].x() < x) ++from;
    if (from + 1 >= curve.size()) return curve.back().y();
    const QPointF a = curve[from];
    const QPointF b = curve[from + 1];
    const double span = b.x() - a.x();
    return span > 0 ? a.y() + (x - a.x()) / span * (b.y() - a.y()) : b.y();
}

}  // namespace

ClipRaster::Paint ClipRaster::paint(const QColor& colour, double opacity) {
    const double a = std::clamp(colour.alphaF() * opacity, 0.0, 1.0);
    auto channel = [&](double v) { return static_cast<int>(nearest(std::clamp(v, 0.0, 1.0) * a * 255)); };
    return {qRgba(channel(colour.redF()), channel(colour.greenF()), channel(colour.blueF()), static_cast<int>(nearest(a * 255)))};
}

ClipRaster::Paint ClipRaster::faded(Paint paint, double opacity) {
    const unsigned a = coverageByte(opacity);
    return a >= 255 ? paint : Paint{byteMul(paint.value, a)};
}

inline void ClipRaster::coverKept(QRgb& destination, QRgb source, unsigned c) {
    if (c >= 255 && qAlpha(source) == 255) {
        destination = source;
        return;
    }
    if (c == 0) return;
    Joined& slot = overs_[((destination ^ (source << 1) ^ c) * 0x9e3779b1u) >> (32 - oversBits)];
    if (slot.drawn == destination && slot.before == source && slot.edge == c) {
        destination = slot.result;
        return;
    }
    const QRgb before = destination;
    coverPixel(destination, source, c);
    slot = {before, source, 0, c, destination};
}

inline QRgb ClipRaster::covered(QRgb paint, unsigned coverage) {
    if (coverage >= 255) return paint;
    if (paint != coveredPaint_) {
        coveredPaint_ = paint;
        ++coveredGeneration_;
    }
    if (coveredGenerations_[coverage] != coveredGeneration_) {
        coveredGenerations_[coverage] = coveredGeneration_;
        coveredValues_[coverage] = byteMul(paint, coverage);
    }
    return coveredValues_[coverage];
}

const QRgb* ClipRaster::coveredTable(QRgb paint) {
    for (std::size_t i = 0; i < coveredTableCount_; ++i)
        if (coveredTables_[i].paint == paint) return coveredTables_[i].values.data();
    CoveredTable& table = coveredTables_[nextCoveredTable_];
    nextCoveredTable_ = (nextCoveredTable_ + 1) % coveredTables_.size();
    coveredTableCount_ = std::min(coveredTableCount_ + 1, coveredTables_.size());
    table.paint = paint;
    for (unsigned c = 0; c < 255; ++c) table.values[c] = byteMul(paint, c);
    table.values[255] = paint;
    return table.values.data();
}

ClipRaster::ClipRaster(QImage& image, double sx, double sy, double dx, double dy)
    : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), width_(image.width()), height_(image.height()),
      sx_(sx), sy_(sy), dx_(dx), dy_(dy) {}

std::optional<ClipRaster> ClipRaster::over(QPainter& painter) {
    auto* image = dynamic_cast<QImage*>(painter.device());
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0) return std::nullopt;
    return ClipRaster(*image, t.m11(), t.m22(), t.dx(), t.dy());
}

QRectF ClipRaster::toDevice(const QRectF& rect) const {
    return {rect.x() * sx_ + dx_, rect.y() * sy_ + dy_, rect.width() * sx_, rect.height() * sy_};
}

QRect ClipRaster::devicePixels(const QRectF& rect) const {
    const QRectF d = toDevice(rect);
    const int x0 = std::max(floorInt(d.left()), 0);
    const int y0 = std::max(floorInt(d.top()), 0);
    const int x1 = std::min(ceilInt(d.right()), width_);
    const int y1 = std::min(ceilInt(d.bottom()), height_);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void ClipRaster::fillRect(const QRectF& rect, Paint paint) {
    settle();
    const QRgb source = paint.value;
    const QRect pixels = devicePixels(rect);
    if (pixels.isEmpty()) return;
    const QRectF d = toDevice(rect);
    if (qAlpha(source) == 0) return;
    const bool solid = qAlpha(source) == 255;
    // Only the first and last column and row can be covered in part.
    const int left = pixels.left();
    const int right = pixels.right();
    const unsigned firstColumn = coverageByte(overlap(left, d.left(), d.right()));
    const unsigned lastColumn = coverageByte(overlap(right, d.left(), d.right()));
    // The edge columns' colours at their coverage, made once.
    const QRgb firstSource = firstColumn >= 255 ? source : byteMul(source, firstColumn);
    const QRgb lastSource = lastColumn >= 255 ? source : byteMul(source, lastColumn);
    const int inside = std::max(right - left - 1, 0);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const double vy = overlap(y, d.top(), d.bottom());
        QRgb* line = row(y);
        if (vy >= 1) {
            if (firstSource == source && solid) line[left] = source; else sourceOver(line[left], firstSource);
            if (right > left) {
                if (lastSource == source && solid) line[right] = source; else sourceOver(line[right], lastSource);
            }
            if (solid)
                std::fill_n(line + left + 1, inside, source);
            else
                for (int x = left + 1; x < right; ++x) sourceOver(line[x], source);
        } else {
            for (int x = left; x <= right; ++x) coverPixel(line[x], source, coverageByte(vy * overlap(x, d.left(), d.right())));
        }
    }
}

void ClipRaster::fillPixels(const QRect& pixels, Paint paint, bool held) {
    settle();
    const QRect area = meet(pixels, QRect(0, 0, width_, height_));
    if (area.isEmpty() || qAlpha(paint.value) == 0) return;
    if (held && qAlpha(paint.value) == 255) {
        heldFill_ = {area, paint.value, true};
        return;
    }
    fillNow(area, paint.value);
}

void ClipRaster::settle() {
    if (!heldFill_.on) return;
    heldFill_.on = false;
    fillNow(heldFill_.area, heldFill_.value);
}

QRgb ClipRaster::under(QPoint at) {
    if (heldFill_.on && heldFill_.area.contains(at)) return heldFill_.value;
    return pixel(at);
}

void ClipRaster::fillNow(const QRect& area, QRgb value) {
    const int n = area.width();
    QRgb* line = row(area.top()) + area.left();
    const qsizetype step = stride();
    if (qAlpha(value) == 255) {
        for (int y = area.top(); y <= area.bottom(); ++y, line += step)
            for (int i = 0; i < n; ++i) line[i] = value;
        return;
    }
    for (int y = area.top(); y <= area.bottom(); ++y, line += step)
        for (int i = 0; i < n; ++i) sourceOver(line[i], value);
}

void ClipRaster::fillColumns(const std::vector<QPointF>& curve, double edge, bool under, QRgb source) {
    settle();
    if (curve.size() < 2) return;
    const double left = curve.front().x() * sx_ + dx_;
    const double right = curve.back().x() * sx_ + dx_;
    const double edgeY = edge * sy_ + dy_;
    std::size_t from = 0;
    const int x0 = std::max(floorInt(left), 0);
    const int x1 = std::min(ceilInt(right), width_);
    QRgb columnPaint = 0, before = 0, after = 0;  // sourceOver(0, 0)
    for (int x = x0; x < x1; ++x) {
        const double hx = overlap(x, left, right);
        if (hx <= 0) continue;
        const double at = std::clamp((x + 0.5 - dx_) / sx_, curve.front().x(), curve.back().x());
        const double y = curveY(curve, at, from) * sy_ + dy_;
        const double top = under ? y : edgeY;
        const double bottom = under ? edgeY : y;
        const int y0 = std::max(floorInt(top), 0);
        const int y1 = std::min(ceilInt(bottom), height_);
        if (y0 >= y1) continue;
        // Rows wholly inside [top, bottom) are covered as much as the column; only the first and last can
        // be cut.
        coverKept(row(y0)[x], source, coverageByte(hx * overlap(y0, top, bottom)));
        if (y1 - 1 > y0) coverKept(row(y1 - 1)[x], source, coverageByte(hx * overlap(y1 - 1, top, bottom)));
        const unsigned whole = coverageByte(hx);
        if (whole == 0) continue;
        const QRgb paint = whole >= 255 ? source : byteMul(source, whole);
        const bool replace = whole >= 255 && qAlpha(source) == 255;
        QRgb* pixel = row(y0 + 1) + x;
        const qsizetype step = stride();
        if (replace) {
            for (int py = y0 + 1; py < y1 - 1; ++py, pixel += step) *pixel = paint;
            continue;
        }
        // Down a column (and from one column to the next) the paint mostly lies over one even colour: its
        // result is worked out once.
        if (paint != columnPaint) {
            columnPaint = paint;
            before = 0;
            after = paint;  // sourceOver(0, paint)
        }
        for (int py = y0 + 1; py < y1 - 1; ++py, pixel += step) {
            if (*pixel != before) {
                before = *pixel;
                sourceOver(*pixel, paint);
                after = *pixel;
            } else {
                *pixel = after;
            }
        }
    }
}

void ClipRaster::fillUnder(const std::vector<QPointF>& outline, double bottom, Paint paint) {
    fillColumns(outline, bottom, true, paint.value);
}

void ClipRaster::fillAbove(const std::vector<QPointF>& curve, double top, Paint paint) {
    fillColumns(curve, top, false, paint.value);
}

void ClipRaster::strokeCurve(const std::vector<QPointF>& points, double width, Paint paint) {
    settle();
    const QRgb source = paint.value;
    if (points.size() < 2) return;
    thread_local std::vector<QPointF> curve;
    curve.assign(points.begin(), points.end());
    if (curve.front().x() > curve.back().x()) std::reverse(curve.begin(), curve.end());
    const double half = width / 2;
    const double left = curve.front().x() * sx_ + dx_;
    const double right = curve.back().x() * sx_ + dx_;
    const double halfX = half * sx_;
    const double halfY = half * sy_;
    const int x0 = std::max(floorInt(left - halfX), 0);
    const int x1 = std::min(ceilInt(right + halfX), width_);
    std::size_t from = 0;
    for (int x = x0; x < x1; ++x) {
        const double hx = overlap(x, left - halfX, right + halfX);
        if (hx <= 0) continue;
        // The curve's rise and fall over this column (its vertices included), widened by half the line.
        const double a = std::clamp((x - dx_) / sx_, curve.front().x(), curve.back().x());
        const double b = std::clamp((x + 1 - dx_) / sx_, curve.front().x(), curve.back().x());
        std::size_t walk = from;
        double low = curveY(curve, a, walk);
        double high = low;
        from = walk;
        for (std::size_t i = walk + 1; i < curve.size() && curve[i].x() < b; ++i) {
            low = std::min(low, curve[i].y());
            high = std::max(high, curve[i].y());
        }
        std::size_t end = walk;
        const double yb = curveY(curve, b, end);
        low = std::min(low, yb) * sy_ + dy_ - halfY;
        high = std::max(high, yb) * sy_ + dy_ + halfY;
        const int y0 = std::max(floorInt(low), 0);
        const int y1 = std::min(ceilInt(high), height_);
        for (int py = y0; py < y1; ++py) coverKept(row(py)[x], source, coverageByte(hx * overlap(py, low, high)));
    }
}

// --- Rounded rectangles ------------------------------------------------------------------------------------

double ClipRaster::Shape::coverage(int px, int py) const {
    const double cx = px + 0.5;
    const double cy = py + 0.5;
    // Clear of the corners: the area of the pixel inside the rectangle.
    const double hx = std::min(px + 1.0, x1) - std::max(static_cast<double>(px), x0);
    const double vy = std::min(py + 1.0, y1) - std::max(static_cast<double>(py), y0);
    if (hx <= 0 || vy <= 0) return 0;
    const double c = std::min(hx, 1.0) * std::min(vy, 1.0);
    const double ox = cx < x0 + r ? x0 + r : (cx > x1 - r ? x1 - r : cx);
    const double oy = cy < y0 + r ? y0 + r : (cy > y1 - r ? y1 - r : cy);
    if (ox == cx || oy == cy) return c;
    // In a corner: by the distance from the corner's centre.
    const double dx = cx - ox;
    const double dy = cy - oy;
    const double d = std::sqrt(dx * dx + dy * dy);
    return std::min(c, std::clamp(r - d + 0.5, 0.0, 1.0));
}

ClipRaster::Shape ClipRaster::deviceShape(const QRectF& rect, double radius) const {
    const QRectF d = toDevice(rect);
    return {d.left(), d.top(), d.right(), d.bottom(), std::max(radius, 0.0) * std::min(sx_, sy_)};
}

void ClipRaster::wholeColumns(const Shape& s, int py, int& from, int& to) {
    from = to = 0;
    if (py < s.y0 || py + 1 > s.y1) return;  // the row itself is cut
    const bool cornerBand = py < s.y0 + s.r || py + 1 > s.y1 - s.r;
    const double inset = cornerBand ? s.r : 0;
    from = ceilInt(s.x0 + inset);
    to = std::max(floorInt(s.x1 - inset), from);
}

// Rows [top, bottom) of a shape lie wholly inside it vertically and clear of its corners: there a pixel's
// coverage is its column's alone.
static void middleRows(const ClipRaster::Shape& s, int& top, int& bottom) {
    top = static_cast<int>(std::ceil(std::clamp(s.y0 + s.r, -1e9, 1e9)));
    bottom = std::max(static_cast<int>(std::floor(std::clamp(s.y1 - s.r, -1e9, 1e9))), top);
}

// --- Kept coverage masks ----------------------------------------------------------------------------------

namespace {

// Shapes are placed to a sixteenth of a pixel: a mask is worked out once for a size, radius, line width
// and place within a pixel, and thousands of clips of one size share it.
constexpr double steps = 16;
constexpr int largestMaskSide = 2048;
constexpr std::size_t maskLimit = 4096;

struct MaskKey {
    long long fx, fy, width, height, radius, line;
    friend bool operator==(const MaskKey&, const MaskKey&) = default;
};

struct MaskKeyHash {
    std::size_t operator()(const MaskKey& k) const {
        std::size_t h = 1469598103934665603ull;
        for (long long v : {k.fx, k.fy, k.width, k.height, k.radius, k.line}) h = (h ^ static_cast<std::size_t>(v)) * 1099511628211ull;
        return h;
    }
};

struct MaskEntry {
    int x;  // from the origin pixel
    int y;
    unsigned coverage;
};

// A shape's entries, row by row, and the pixels they span (from the origin pixel).
struct Mask {
    std::vector<MaskEntry> entries;
    int left = 0, top = 0, right = -1, bottom = -1;

    // The entries as runs down the columns, by their distance from the origin pixel in an image whose rows
    // are `stride` pixels apart: those covered whole, and those covered in part. A shape that lies wholly
    // inside the image is drawn from these alone; down a run the same colours mostly meet at the same
    // coverage. Made for the stride last asked for (every pass paints into one image).
    struct Run {
        std::int32_t at = 0;     // the first entry's distance from the origin pixel
        std::int32_t count = 0;  // entries, one row apart
        unsigned coverage = 0;
        int x = 0, y = 0;        // the first entry's place from the origin pixel
    };
    struct Offsets {
        std::vector<Run> whole;
        std::vector<Run> part;
        std::vector<std::int32_t> partPixels;  // the part runs' pixels one by one, in their order
    };
    const Offsets& offsetsFor(qsizetype stride) const {
        if (stride != offsetStride_) {
            offsets_ = {};
            // Per column: the run its entry in the row above went into.
            struct Open {
                int y = std::numeric_limits<int>::min();
                std::vector<Run>* runs = nullptr;
                std::size_t index = 0;
            };
            std::vector<Open> open(static_cast<std::size_t>(std::max(right - left + 1, 0)));
            for (const MaskEntry& e : entries) {
                std::vector<Run>& runs = e.coverage >= 255 ? offsets_.whole : offsets_.part;
                Open& column = open[static_cast<std::size_t>(e.x - left)];
                if (column.y == e.y - 1 && column.runs == &runs && runs[column.index].coverage == e.coverage) {
                    ++runs[column.index].count;
                } else {
                    runs.push_back({static_cast<std::int32_t>(e.y * stride + e.x), 1, e.coverage, e.x, e.y});
                    column.runs = &runs;
                    column.index = runs.size() - 1;
                }
                column.y = e.y;
            }
            for (const Run& run : offsets_.part)
                for (std::int32_t i = 0; i < run.count; ++i)
                    offsets_.partPixels.push_back(static_cast<std::int32_t>(run.at + i * stride));
            offsetStride_ = stride;
        }
        return offsets_;
    }

    // This shape's edge pixels (its part runs) and the pixels of an outline drawn over it, as runs that
    // say for each pixel what to do: blend the edge (`edge` < 255, from the kept pixel `before` + i) and
    // then paint the outline (`line` > 0, its coverage). The outline's entries are placed `dx`, `dy` from
    // this shape's origin. Runs down a column; the pixels of both shapes appear once each.
    struct JoinedRun {
        std::int32_t at = 0;
        std::int32_t count = 0;
        unsigned edge = 255;
        unsigned line = 0;
        std::int32_t before = 0;
    };
    struct JoinKey {
        MaskKey outline{};
        int dx = 0, dy = 0;
        qsizetype stride = 0;
        friend bool operator==(const JoinKey&, const JoinKey&) = default;
    };
    const std::vector<JoinedRun>& joinedWith(const Mask& outline, const JoinKey& key) const {
        for (const auto& [k, runs] : joined_)
            if (k == key) return runs;
        const Offsets& own = offsetsFor(key.stride);
        // Where the outline covers, by place from this origin.
        std::unordered_map<long long, unsigned> line;
        auto place = [](int x, int y) { return (static_cast<long long>(y) << 32) ^ static_cast<long long>(static_cast<std::uint32_t>(x)); };
        for (const MaskEntry& e : outline.entries) line.emplace(place(e.x + key.dx, e.y + key.dy), e.coverage);
        std::vector<JoinedRun> runs;
        std::int32_t before = 0;
        for (const Run& run : own.part) {
            for (std::int32_t i = 0; i < run.count; ++i) {
                const auto found = line.find(place(run.x, run.y + i));
                const unsigned c = found == line.end() ? 0 : found->second;
                if (found != line.end()) line.erase(found);
                const auto at = static_cast<std::int32_t>(run.at + i * key.stride);
                if (i > 0 && runs.back().line == c)
                    ++runs.back().count;
                else
                    runs.push_back({at, 1, run.coverage, c, before + i});
            }
            before += run.count;
        }
        // The outline's other pixels, down their columns.
        std::vector<MaskEntry> rest;
        for (const MaskEntry& e : outline.entries)
            if (line.count(place(e.x + key.dx, e.y + key.dy))) rest.push_back({e.x + key.dx, e.y + key.dy, e.coverage});
        std::unordered_map<int, std::size_t> open;  // column → its run ending in the row above
        for (const MaskEntry& e : rest) {
            const auto at = static_cast<std::int32_t>(e.y * key.stride + e.x);
            const auto found = open.find(e.x);
            if (found != open.end()) {
                JoinedRun& last = runs[found->second];
                if (last.line == e.coverage && last.at + last.count * key.stride == at) {
                    ++last.count;
                    continue;
                }
            }
            runs.push_back({at, 1, 255, e.coverage, 0});
            open[e.x] = runs.size() - 1;
        }
        if (joined_.size() >= 4) joined_.erase(joined_.begin());
        joined_.emplace_back(key, std::move(runs));
        return joined_.back().second;
    }

private:
    mutable qsizetype offsetStride_ = -1;
    mutable Offsets offsets_;
    mutable std::vector<std::pair<JoinKey, std::vector<JoinedRun>>> joined_;
};

// The quantised shape: its origin pixel and key.
struct Placed {
    int originX = 0;
    int originY = 0;
    MaskKey key{};
    bool usable = false;  // small enough to keep
};

Placed place(const ClipRaster::Shape& s, double line) {
    Placed p;
    const double x0 = ClipRaster::roundHalfAway(s.x0 * steps);
    const double y0 = ClipRaster::roundHalfAway(s.y0 * steps);
    const double w = ClipRaster::roundHalfAway((s.x1 - s.x0) * steps);
    const double h = ClipRaster::roundHalfAway((s.y1 - s.y0) * steps);
    if (!(std::abs(x0) < 1e9 && std::abs(y0) < 1e9 && w >= 0 && h >= 0 && w < largestMaskSide * steps &&
          h < largestMaskSide * steps))
        return p;
    const double ox = std::floor(x0 / steps);
    const double oy = std::floor(y0 / steps);
    p.originX = static_cast<int>(ox);
    p.originY = static_cast<int>(oy);
    p.key = {static_cast<long long>(x0 - ox * steps), static_cast<long long>(y0 - oy * steps), static_cast<long long>(w),
             static_cast<long long>(h), ClipRaster::nearest(s.r * steps), ClipRaster::nearest(line * steps)};
    p.usable = true;
    return p;
}

// The entries of a shape placed at its key: line 0 gives every pixel of its box it covers partly or not at
// all (with its coverage); a line gives every pixel the outline of that width, centred on the edge, covers.
std::vector<MaskEntry> maskEntries(const MaskKey& k) {
    const double x0 = static_cast<double>(k.fx) / steps;
    const double y0 = static_cast<double>(k.fy) / steps;
    const double x1 = x0 + static_cast<double>(k.width) / steps;
    const double y1 = y0 + static_cast<double>(k.height) / steps;
    const double r = static_cast<double>(k.radius) / steps;
    std::vector<MaskEntry> entries;
    if (k.line == 0) {
        const ClipRaster::Shape shape{x0, y0, x1, y1, r};
        for (int y = 0; y < static_cast<int>(std::ceil(y1)); ++y)
            for (int x = 0; x < static_cast<int>(std::ceil(x1)); ++x) {
                const unsigned c = coverageByte(shape.coverage(x, y));
                if (c < 255) entries.push_back({x, y, c});
            }
        return entries;
    }
    const double half = static_cast<double>(k.line) / steps / 2;
    const ClipRaster::Shape outer{x0 - half, y0 - half, x1 + half, y1 + half, r + half};
    const bool hollow = x1 - x0 > 2 * half && y1 - y0 > 2 * half;
    const ClipRaster::Shape inner{x0 + half, y0 + half, x1 - half, y1 - half, std::max(r - half, 0.0)};
    for (int y = static_cast<int>(std::floor(outer.y0)); y < static_cast<int>(std::ceil(outer.y1)); ++y)
        for (int x = static_cast<int>(std::floor(outer.x0)); x < static_cast<int>(std::ceil(outer.x1)); ++x) {
            const double c = outer.coverage(x, y) - (hollow ? inner.coverage(x, y) : 0.0);
            if (c > 0) entries.push_back({x, y, coverageByte(c)});
        }
    return entries;
}

// Each thread that paints keeps its own masks (a mask works out its offsets for an image on first use).
const Mask& maskFor(const MaskKey& key) {
    thread_local std::unordered_map<MaskKey, Mask, MaskKeyHash> masks;
    // The masks asked for last (a clip asks for its shape and outline, its neighbours mostly for the same).
    thread_local std::array<std::pair<MaskKey, const Mask*>, 4> recent{};
    thread_local std::size_t nextRecent = 0;
    for (const auto& [k, m] : recent)
        if (m && k == key) return *m;
    auto remember = [&](const Mask& m) -> const Mask& {
        recent[nextRecent] = {key, &m};
        nextRecent = (nextRecent + 1) % recent.size();
        return m;
    };
    if (auto found = masks.find(key); found != masks.end()) return remember(found->second);
    if (masks.size() > maskLimit) {
        masks.clear();
        recent.fill({});
    }
    Mask mask;
    mask.entries = maskEntries(key);
    if (!mask.entries.empty()) {
        mask.left = mask.right = mask.entries.front().x;
        mask.top = mask.entries.front().y;
        mask.bottom = mask.entries.back().y;
        for (const MaskEntry& e : mask.entries) {
            mask.left = std::min(mask.left, e.x);
            mask.right = std::max(mask.right, e.x);
        }
    }
    return remember(masks.emplace(key, std::move(mask)).first->second);
}

// Whether every pixel of the mask placed at the origin lies in the rectangle.
bool inside(const Mask& mask, int originX, int originY, const QRect& rect) {
    return originX + mask.left >= rect.left() && originX + mask.right <= rect.right() &&
           originY + mask.top >= rect.top() && originY + mask.bottom <= rect.bottom();
}

}  // namespace

QRect ClipRaster::beginShapeClip(const QRectF& rect, double radius) {
    settle();
    kept_.clear();
    keptOffsets_ = nullptr;
    const QRect pixels = devicePixels(rect);
    if (pixels.isEmpty()) return pixels;
    const Shape shape = deviceShape(rect, radius);
    if (const Placed placed = place(shape, 0); placed.usable) {
        const Mask& mask = maskFor(placed.key);
        kept_.reserve(mask.entries.size());
        const bool whole = inside(mask, placed.originX, placed.originY, pixels);
        if (whole) {
            // The mask holds only pixels the shape covers in part or not at all.
            const Mask::Offsets& offsets = mask.offsetsFor(stride());
            QRgb* origin = row(0) + (static_cast<std::ptrdiff_t>(placed.originY) * stride() + placed.originX);
            const std::size_t n = offsets.partPixels.size();
            keptBefore_.resize(n);
            QRgb* before = keptBefore_.data();
            const std::int32_t* at = offsets.partPixels.data();
            for (std::size_t i = 0; i < n; ++i) before[i] = origin[at[i]];
            keptOffsets_ = &offsets;
            keptOrigin_ = origin;
            keptKey_ = {placed.key.fx, placed.key.fy, placed.key.width, placed.key.height, placed.key.radius, placed.key.line};
            keptOriginX_ = placed.originX;
            keptOriginY_ = placed.originY;
            return pixels;
        }
        int lastY = std::numeric_limits<int>::min();
        QRgb* line = nullptr;
        for (const MaskEntry& e : mask.entries) {
            const int x = placed.originX + e.x;
            const int y = placed.originY + e.y;
            if (!whole && (x < pixels.left() || x > pixels.right() || y < pixels.top() || y > pixels.bottom())) continue;
            if (y != lastY) {
                line = row(y);
                lastY = y;
            }
            kept_.push_back({line + x, line[x], e.coverage});
        }
        return pixels;
    }
    int midTop, midBottom;
    middleRows(shape, midTop, midBottom);
    // The columns the shape covers in part (only its edge columns can be).
    int partial[2];
    unsigned partialCover[2];
    int partials = 0;
    for (const int x : {pixels.left(), pixels.right()}) {
        const unsigned c = coverageByte(overlap(x, shape.x0, shape.x1));
        if (c < 255 && (partials == 0 || partial[0] != x)) {
            partial[partials] = x;
            partialCover[partials++] = c;
        }
    }
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        QRgb* line = row(y);
        if (y >= midTop && y < midBottom) {
            for (int i = 0; i < partials; ++i) kept_.push_back({&line[partial[i]], line[partial[i]], partialCover[i]});
            continue;
        }
        int from, to;
        wholeColumns(shape, y, from, to);
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (x >= from && x < to) {
                x = to - 1;  // whole pixels need nothing kept
                continue;
            }
            const unsigned c = coverageByte(shape.coverage(x, y));
            if (c < 255) kept_.push_back({&line[x], line[x], c});
        }
    }
    return pixels;
}

// What was drawn at `coverage` of the pixel and what was there at the rest; at coverage 0 this gives back
// what was there exactly.
static inline QRgb edgeBlend(QRgb drawn, QRgb before, unsigned coverage) {
    return byteMul(drawn, coverage) + byteMul(before, 255 - coverage);
}

inline QRgb ClipRaster::joinedResult(QRgb drawn, QRgb before, unsigned edge, QRgb line) {
    Joined& slot = joined_[((drawn ^ (before << 1) ^ (line << 2) ^ edge) * 0x9e3779b1u) >> (32 - joinedBits)];
    if (slot.drawn == drawn && slot.before == before && slot.line == line && slot.edge == edge) return slot.result;
    QRgb pixel = edge < 255 ? edgeBlend(drawn, before, edge) : drawn;
    if (line != 0) sourceOver(pixel, line);  // (a line of no paint would leave the pixel as it is)
    slot = {drawn, before, line, edge, pixel};
    return pixel;
}

void ClipRaster::endShapeClip() {
    settle();
    if (keptOffsets_) {
        const auto& offsets = *static_cast<const Mask::Offsets*>(keptOffsets_);
        const QRgb* before = keptBefore_.data();
        const qsizetype step = stride();
        for (const Mask::Run& run : offsets.part) {
            // The run starts from its coverage's slot (short runs at corners share it across clips).
            Blended last = edgeBlends_[run.coverage];
            QRgb* pixel = keptOrigin_ + run.at;
            for (std::int32_t i = 0; i < run.count; ++i, pixel += step, ++before) {
                if (last.over != *pixel || last.under != *before) last = {*pixel, *before, edgeBlend(*pixel, *before, run.coverage)};
                *pixel = last.result;
            }
            edgeBlends_[run.coverage] = last;
        }
        keptOffsets_ = nullptr;
    }
    for (const Kept& k : kept_) *k.pixel = edgeBlend(*k.pixel, k.before, k.coverage);
    kept_.clear();
}

void ClipRaster::endShapeClip(const QRectF& rect, double radius, double width, Paint paint) {
    settle();
    const QRgb source = paint.value;
    const double half = width / 2;
    const QRectF outerRect = rect.adjusted(-half, -half, half, half);
    if (!keptOffsets_ || devicePixels(outerRect).isEmpty() || qAlpha(source) == 0) {
        endShapeClip();
        return strokeRoundedRect(rect, radius, width, paint);
    }
    const Placed placed = place(deviceShape(rect, radius), width * std::min(sx_, sy_));
    if (!placed.usable) {
        endShapeClip();
        return strokeRoundedRect(rect, radius, width, paint);
    }
    const Mask& outline = maskFor(placed.key);
    // Asked for again: making the outline's mask may have emptied the kept masks (it is then made anew,
    // the same, and nothing more is emptied).
    const Mask& shape = maskFor({keptKey_[0], keptKey_[1], keptKey_[2], keptKey_[3], keptKey_[4], keptKey_[5]});
    keptOffsets_ = &shape.offsetsFor(stride());  // the same runs, where they now live
    if (!inside(outline, placed.originX, placed.originY, QRect(0, 0, width_, height_))) {
        endShapeClip();
        return strokeRoundedRect(rect, radius, width, paint);
    }
    const std::vector<Mask::JoinedRun>& runs =
        shape.joinedWith(outline, {placed.key, placed.originX - keptOriginX_, placed.originY - keptOriginY_, stride()});
    const QRgb* paints = coveredTable(source);
    const QRgb* before = keptBefore_.data();
    const qsizetype step = stride();
    for (const Mask::JoinedRun& run : runs) {
        const unsigned edge = run.edge;
        const QRgb line = paints[run.line];  // 0 at coverage 0
        // Down the run, a pixel like the one above it (what was drawn and what was there) takes its result;
        // others are looked up among the results kept from earlier runs and clips.
        QRgb* pixel = keptOrigin_ + run.at;
        QRgb* const end = pixel + run.count * step;
        if (edge < 255) {
            const QRgb* under = before + run.before;
            while (pixel != end) {
                const QRgb drawn = *pixel;
                const QRgb was = *under;
                const QRgb result = joinedResult(drawn, was, edge, line);
                do {
                    *pixel = result;
                    pixel += step;
                    ++under;
                } while (pixel != end && *pixel == drawn && *under == was);
            }
        } else {
            while (pixel != end) {
                const QRgb drawn = *pixel;
                const QRgb result = joinedResult(drawn, 0, 255, line);
                do {
                    *pixel = result;
                    pixel += step;
                } while (pixel != end && *pixel == drawn);
            }
        }
    }
    keptOffsets_ = nullptr;
    kept_.clear();
}

void ClipRaster::strokeRoundedRect(const QRectF& rect, double radius, double width, Paint paint) {
    settle();
    const QRgb source = paint.value;
    const double half = width / 2;
    const QRectF outerRect = rect.adjusted(-half, -half, half, half);
    const Shape outer = deviceShape(outerRect, radius + half);
    const bool hollow = rect.width() > width && rect.height() > width;
    const Shape inner = hollow ? deviceShape(rect.adjusted(half, half, -half, -half), std::max(radius - half, 0.0)) : Shape{};
    const QRect pixels = devicePixels(outerRect);
    if (pixels.isEmpty() || qAlpha(source) == 0) return;
    const bool opaque = qAlpha(source) == 255;
    if (const Placed placed = place(deviceShape(rect, radius), width * std::min(sx_, sy_)); placed.usable) {
        const Mask& mask = maskFor(placed.key);
        const bool whole = inside(mask, placed.originX, placed.originY, QRect(0, 0, width_, height_));
        if (whole) {
            const Mask::Offsets& offsets = mask.offsetsFor(stride());
            QRgb* image = row(0);
            const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(placed.originY) * stride() + placed.originX;
            QRgb* start = image + origin;
            const qsizetype step = stride();
            // The paint down a run, over each pixel as the last one worked out when the pixel is the same
            // (the run starts from its coverage's slot).
            auto over = [&](const Mask::Run& run, QRgb paint) {
                Blended last = outlineBlends_[run.coverage];
                QRgb* pixel = start + run.at;
                for (std::int32_t i = 0; i < run.count; ++i, pixel += step) {
                    if (last.over != paint || last.under != *pixel) {
                        last.over = paint;
                        last.under = *pixel;
                        sourceOver(*pixel, paint);
                        last.result = *pixel;
                    } else {
                        *pixel = last.result;
                    }
                }
                outlineBlends_[run.coverage] = last;
            };
            for (const Mask::Run& run : offsets.whole) {
                if (opaque) {
                    QRgb* pixel = start + run.at;
                    for (std::int32_t i = 0; i < run.count; ++i, pixel += step) *pixel = source;
                } else {
                    over(run, source);
                }
            }
            const QRgb* paints = coveredTable(source);
            for (const Mask::Run& run : offsets.part) over(run, paints[run.coverage]);
            return;
        }
        int lastY = std::numeric_limits<int>::min();
        QRgb* line = nullptr;
        for (const MaskEntry& e : mask.entries) {
            const int x = placed.originX + e.x;
            const int y = placed.originY + e.y;
            if (!whole && (x < 0 || x >= width_ || y < 0 || y >= height_)) continue;
            if (y != lastY) {
                line = row(y);
                lastY = y;
            }
            if (e.coverage >= 255 && opaque)
                line[x] = source;
            else
                sourceOver(line[x], covered(source, e.coverage));
        }
        return;
    }
    // In the middle rows (clear of both shapes' corners) the line covers each column alike.
    int midTop, midBottom;
    middleRows(outer, midTop, midBottom);
    if (hollow) {
        int innerTop, innerBottom;
        middleRows(inner, innerTop, innerBottom);
        midTop = std::max(midTop, innerTop);
        midBottom = std::max(std::min(midBottom, innerBottom), midTop);
    }
    columns_.clear();
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        const double c = overlap(x, outer.x0, outer.x1) - (hollow ? overlap(x, inner.x0, inner.x1) : 0.0);
        if (c > 0) columns_.push_back({x, coverageByte(c)});
    }
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        QRgb* line = row(y);
        if (y >= midTop && y < midBottom) {
            for (const Column& column : columns_) coverPixel(line[column.x], source, column.coverage);
            continue;
        }
        int from = 0, to = 0;
        if (hollow) wholeColumns(inner, y, from, to);
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (x >= from && x < to) {
                x = to - 1;  // inside the line: nothing to draw
                continue;
            }
            const double c = outer.coverage(x, y) - (hollow ? inner.coverage(x, y) : 0.0);
            if (c > 0) coverPixel(line[x], source, coverageByte(c));
        }
    }
}

namespace {

// A picture's pixel at `amount` (0 to 255) over what is there, as blit draws it: an opaque picture's
// pixels count as opaque whatever their alpha byte holds.
inline QRgb pictureOver(QRgb in, QRgb out, unsigned amount, bool opaque) {
    if (opaque) return amount >= 255 ? in | 0xff000000u : byteMul(in | 0xff000000u, amount) + byteMul(out, 255 - amount);
    const QRgb source = amount >= 255 ? in : byteMul(in, amount);
    return source + byteMul(out, 255 - qAlpha(source));
}

// The picture in premultiplied ARGB32 or RGB32 (which blit reads as it is).
QImage readable(const QImage& picture) {
    return picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32
               ? picture
               : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QImage ClipRaster::composite(const QImage& picture, double opacity, QRgb under) {
    const QImage source = readable(picture);
    const bool opaque = source.format() == QImage::Format_RGB32;
    const unsigned amount = coverageByte(opacity);
    QImage made(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(made.scanLine(y));
        for (int x = 0; x < source.width(); ++x) out[x] = amount > 0 ? pictureOver(in[x], under, amount, opaque) : under;
    }
    return made;
}

void ClipRaster::blitOver(const QImage& picture, const QImage& over, QRgb under, QPoint at, const QRect& clip,
                          double opacity) {
    const QImage source = readable(picture);
    const bool opaque = source.format() == QImage::Format_RGB32;
    const unsigned amount = coverageByte(opacity);
    if (amount == 0 || (opaque && amount >= 255) || over.size() != source.size() ||
        over.format() != QImage::Format_ARGB32_Premultiplied)
        return blit(picture, at, clip, opacity);
    const QRect area = meet(meet(QRect(at, source.size()), clip), QRect(0, 0, width_, height_));
    if (area.isEmpty()) return;
    const int n = area.width();
    if (heldFill_.on && under == heldFill_.value && heldFill_.area.contains(area)) {
        // Over the held fill every pixel of the area holds `under`: the made pixels are copied, and the fill
        // goes where the picture doesn't.
        heldFill_.on = false;
        const qsizetype madeLine = over.bytesPerLine() / qsizetype(sizeof(QRgb));
        const QRgb* made = reinterpret_cast<const QRgb*>(over.constBits()) + (area.top() - at.y()) * madeLine + (area.left() - at.x());
        const QRect& fill = heldFill_.area;
        const QRgb value = heldFill_.value;
        const qsizetype step = stride();
        QRgb* line = row(fill.top()) + fill.left();
        for (int y = fill.top(); y <= fill.bottom(); ++y, line += step) {
            if (y < area.top() || y > area.bottom()) {
                for (int i = 0; i < fill.width(); ++i) line[i] = value;
                continue;
            }
            const int before = area.left() - fill.left();
            for (int i = 0; i < before; ++i) line[i] = value;
            QRgb* out = line + before;
            for (int i = 0; i < n; ++i) out[i] = made[i];
            made += madeLine;
            for (int i = before + n; i < fill.width(); ++i) line[i] = value;
        }
        return;
    }
    settle();
    const qsizetype inLine = source.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype madeLine = over.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype first = area.left() - at.x();
    const QRgb* in = reinterpret_cast<const QRgb*>(source.constBits()) + (area.top() - at.y()) * inLine + first;
    const QRgb* made = reinterpret_cast<const QRgb*>(over.constBits()) + (area.top() - at.y()) * madeLine + first;
    QRgb* out = row(area.top()) + area.left();
    const qsizetype step = stride();
    for (int y = area.top(); y <= area.bottom(); ++y, in += inLine, made += madeLine, out += step)
        for (int i = 0; i < n; ++i)
            if (out[i] == under)
                out[i] = made[i];
            else
                out[i] = pictureOver(in[i], out[i], amount, opaque);
}

void ClipRaster::blit(const QImage& picture, QPoint at, const QRect& clip, double opacity) {
    settle();
    const QRect area = meet(meet(QRect(at, picture.size()), clip), QRect(0, 0, width_, height_));
    if (area.isEmpty()) return;
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool opaque = source.format() == QImage::Format_RGB32;
    const unsigned amount = coverageByte(opacity);
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceLine = source.bytesPerLine();
    if (opaque && amount >= 255) {
        // The common case, an opaque tile at full opacity: rows copied with the alpha set.
        const int n = area.width();
        const uchar* in = sourceBits + (area.top() - at.y()) * sourceLine + (area.left() - at.x()) * qsizetype(sizeof(QRgb));
        QRgb* out = row(area.top()) + area.left();
        const qsizetype step = stride();
        for (int y = area.top(); y <= area.bottom(); ++y, in += sourceLine, out += step) {
            const auto* from = reinterpret_cast<const QRgb*>(in);
            for (int i = 0; i < n; ++i) out[i] = from[i] | 0xff000000u;
        }
        return;
    }
    QRgb under = 0;
    QRgb underShare = 0;  // byteMul(0, anything)
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(sourceBits + (y - at.y()) * sourceLine) - at.x();
        QRgb* line = row(y);
        if (opaque && amount > 0) {
            // An opaque picture at a partial opacity: every pixel takes the same share of the two, in one
            // loop without branches.
            const QRgb* in = from + area.left();
            QRgb* out = line + area.left();
            const int n = area.width();
            if (n >= 16) {
                for (int i = 0; i < n; ++i) out[i] = byteMul(in[i] | 0xff000000u, amount) + byteMul(out[i], 255 - amount);
            } else {
                // Narrow tiles mostly lie over the clip's even fill: what shows of it is worked out once.
                for (int i = 0; i < n; ++i) {
                    if (out[i] != under) {
                        under = out[i];
                        underShare = byteMul(under, 255 - amount);
                    }
                    out[i] = byteMul(in[i] | 0xff000000u, amount) + underShare;
                }
            }
        } else if (!opaque && amount > 0) {
            // A picture with alpha over what is there, at the opacity (whole pixels cover as they are; a
            // pixel of alpha 255 over anything gives itself).
            const QRgb* in = from + area.left();
            QRgb* out = line + area.left();
            const int n = area.width();
            if (amount >= 255)
                for (int i = 0; i < n; ++i) sourceOver(out[i], in[i]);
            else
                for (int i = 0; i < n; ++i) sourceOver(out[i], byteMul(in[i], amount));
        }
    }
}

}  // namespace lumivane
