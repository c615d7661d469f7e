#include "render/LayerPainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/color/CubeKernels.h"
#include "platform/color/KernelChoice.h"
#include "render/RowKernels.h"

namespace lumivane {

namespace {

using RowKernels::weightOne;

// Columns of one table at most; a map that would need more (a picture stretched beyond sense) is
// sampled pixel by pixel.
constexpr int columnLimit = 1 << 16;
// Pixels of a row worked on at once: their intermediates stay in the first-level cache between stages.
constexpr int chunk = 1024;
// The most a picture is reduced across while its source rows are still blended whole (see blendRows).
constexpr int maxBlendReduction = 8;
// A channel in 16 bits: 0...255 levels as 0...65280.
constexpr std::uint32_t wideOne = 255 * 256;

// First and one-past-last whole pixels whose centres lie in [a, b), within 0...limit.
std::pair<int, int> pixelSpan(double a, double b, int limit) {
    const double first = std::ceil(a - 0.5);
    const double last = std::ceil(b - 0.5);
    const int begin = static_cast<int>(std::clamp(first, 0.0, static_cast<double>(limit)));
    const int end = static_cast<int>(std::clamp(last, 0.0, static_cast<double>(limit)));
    return {begin, std::max(begin, end)};
}

// The X range over which a coordinate c = k·(X + 0.5) + c0 stays where the bilinear footprint of a picture
// `size` pixels long can reach (−0.5 < c < size + 0.5 would still touch an edge pixel). k = 0: all or none.
std::pair<double, double> reach(double k, double c0, int size) {
    const double lo = -0.5, hi = size + 0.5;
    if (k == 0) {
        if (c0 > lo && c0 < hi) return {-1e18, 1e18};
        return {0, 0};
    }
    double a = (lo - c0) / k - 0.5, b = (hi - c0) / k - 0.5;
    if (a > b) std::swap(a, b);
    return {std::floor(a), std::ceil(b) + 1};
}

// A sampling coordinate split into the pixel left of (or above) it and the weight of the next one.
struct Tap {
    int index;
    int weight;  // 0...4095
};
Tap tapOf(double c) {
    const double whole = std::floor(c);
    int weight = static_cast<int>(std::lround((c - whole) * weightOne));
    int index = static_cast<int>(whole);
    if (weight == weightOne) {
        ++index;
        weight = 0;
    }
    return {index, weight};
}

// A byte of a premultiplied picture, transparent outside it.
struct Texels {
    const PictureView& p;
    std::uint32_t at(int sx, int sy) const {
        if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) return 0;
        std::uint32_t v;
        std::memcpy(&v, p.pixels + static_cast<std::ptrdiff_t>(sy) * p.bytesPerLine + sx * 4, 4);
        return v;
    }
    // The four pixels around (sx + wx/4096, sy + wy/4096) blended into one wide pixel: the two rows first,
    // then the two columns, as the row kernels do.
    void bilinear(int sx, int sy, int wx, int wy, std::uint16_t* into) const {
        const std::uint32_t t00 = at(sx, sy), t10 = at(sx + 1, sy), t01 = at(sx, sy + 1), t11 = at(sx + 1, sy + 1);
        const std::uint32_t ax = weightOne - wx, ay = weightOne - wy;
        for (int c = 0; c < 4; ++c) {
            const int s = 8 * c;
            const std::uint32_t left = (((t00 >> s) & 255) * ay + ((t01 >> s) & 255) * wy + 16) >> 5;
            const std::uint32_t right = (((t10 >> s) & 255) * ay + ((t11 >> s) & 255) * wy + 16) >> 5;
            into[c] = static_cast<std::uint16_t>((left * ax + right * wx + 1024) >> 11);
        }
    }
};

}  // namespace

void LayerPainter::usePortableKernels(bool on) { KernelChoice::usePortable(on); }

LayerPainter::LayerPainter(PictureView picture, PixelMap map, Clip clip, std::vector<CubeView> cubes, float opacity)
    : picture_(picture), map_(map), clipColumns_(pixelSpan(clip.x0, clip.x1, INT_MAX / 2)),
      clipRows_(pixelSpan(clip.y0, clip.y1, INT_MAX / 2)) {
    opacity_ = static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 65536));
    for (const CubeView& cube : cubes) {
        cubes_.push_back(cube.packed ? cube.packed : PackedCube::pack(cube.entries, cube.size));
        cubeList_.push_back(cubes_.back().get());
    }
    if (map.ux == 1 && map.vy == 1 && map.uy == 0 && map.vx == 0 && map.u0 == std::floor(map.u0) &&
        map.v0 == std::floor(map.v0) && std::abs(map.u0) < columnLimit && std::abs(map.v0) < columnLimit)
        path_ = Path::copy;  // the map hits pixel centres one to one: rows are copied, not interpolated
    else if (map.uy == 0 && map.vx == 0 && map.ux != 0)
        makeColumns();
}

LayerPainter::LayerPainter(const float color[4], Clip clip, std::vector<CubeView> cubes, float opacity)
    : path_(Path::flat), clipColumns_(pixelSpan(clip.x0, clip.x1, INT_MAX / 2)),
      clipRows_(pixelSpan(clip.y0, clip.y1, INT_MAX / 2)) {
    // The same for every pixel: put through the cubes and the opacity once.
    const float alpha = color[3];
    float rgb[3] = {color[2], color[1], color[0]};
    if (alpha > 0) {
        for (float& v : rgb) v /= alpha;
        for (const CubeView& cube : cubes) applyCube(cube, rgb);
    }
    const float k = std::clamp(opacity, 0.0f, 1.0f) * std::max(alpha, 0.0f);
    const float bgra[4] = {rgb[2] * k, rgb[1] * k, rgb[0] * k, k};
    for (int c = 0; c < 4; ++c) {
        const float v = std::clamp(bgra[c], 0.0f, 1.0f);
        color_[c] = static_cast<std::uint8_t>(std::lround(v * 255));
        wideColor_[c] = static_cast<std::uint16_t>(std::lround(v * wideOne));
    }
}

void LayerPainter::makeColumns() {
    // With uy = 0 the columns are the same on every row.
    const auto [ua, ub] = reach(map_.ux, map_.u0, picture_.width);
    const auto [clipBegin, clipEnd] = clipColumns_;
    const double begin = std::max<double>(clipBegin, ua), end = std::min<double>(clipEnd, ub);
    if (!(end - begin <= columnLimit)) return;  // sampled pixel by pixel
    path_ = Path::axisAligned;
    if (!(begin < end)) return;
    columnsBegin_ = static_cast<int>(begin);
    columnsEnd_ = static_cast<int>(end);
    innerBegin_ = columnsEnd_;
    innerEnd_ = columnsBegin_;
    const std::size_t count = static_cast<std::size_t>(columnsEnd_ - columnsBegin_);
    std::vector<std::int32_t> sources(count);
    std::vector<std::uint32_t> weights(count);
    for (int x = columnsBegin_; x < columnsEnd_; ++x) {
        const Tap tap = tapOf(map_.ux * (x + 0.5) + map_.u0 - 0.5);
        sources[static_cast<std::size_t>(x - columnsBegin_)] = tap.index;
        weights[static_cast<std::size_t>(x - columnsBegin_)] = RowKernels::weightPair(tap.weight);
        // The source column moves one way along the row, so these columns are one run.
        if (tap.index >= 0 && tap.index + 1 < picture_.width) {
            innerBegin_ = std::min(innerBegin_, x);
            innerEnd_ = x + 1;
        }
    }
    if (innerBegin_ >= innerEnd_) innerBegin_ = innerEnd_ = columnsBegin_;
    columns_ = RowKernels::ColumnTable(std::move(sources), std::move(weights));
}

bool LayerPainter::rowsOf(int y, int& sy, int& wy) const {
    const Tap tap = tapOf(map_.vy * (y + 0.5) + map_.v0 - 0.5);
    sy = tap.index;
    wy = tap.weight;
    return sy >= 0 && (sy + 1 < picture_.height || (wy == 0 && sy < picture_.height));
}

LayerPainter::Span LayerPainter::opaqueSpan(int y, int width) const {
    if (y < clipRows_.first || y >= clipRows_.second) return {};
    int xBegin = std::min(clipColumns_.first, width), xEnd = std::min(clipColumns_.second, width);
    if (path_ == Path::flat) return color_[3] == 255 ? Span{xBegin, xEnd} : Span{};
    if (!picture_.opaque || opacity_ < 65536) return {};
    if (path_ == Path::copy) {
        const int sy = y + static_cast<int>(map_.v0), shift = static_cast<int>(map_.u0);
        if (sy < 0 || sy >= picture_.height) return {};
        return {std::max(xBegin, -shift), std::min(xEnd, picture_.width - shift)};
    }
    if (path_ == Path::axisAligned) {
        int sy = 0, wy = 0;
        if (!rowsOf(y, sy, wy)) return {};
        return {std::max(xBegin, innerBegin_), std::min(xEnd, innerEnd_)};
    }
    return {};
}

void LayerPainter::paintRows(std::uint8_t* output, int bytesPerLine, int width, int rowBegin, int rowEnd,
                             Scratch& scratch) const {
    for (int y = rowBegin; y < rowEnd; ++y)
        paintRow(output + static_cast<std::ptrdiff_t>(y) * bytesPerLine, y, width, {}, scratch);
}

void LayerPainter::paintRow(std::uint8_t* row, int y, int width, Span skip, Scratch& scratch) const {
    if (y < clipRows_.first || y >= clipRows_.second) return;
    int xBegin = std::min(clipColumns_.first, width), xEnd = std::min(clipColumns_.second, width);
    if (path_ == Path::axisAligned) {
        xBegin = std::max(xBegin, columnsBegin_);
        xEnd = std::min(xEnd, columnsEnd_);
    }
    if (skip.empty()) {
        paintSpan(row, y, xBegin, xEnd, scratch);
        return;
    }
    paintSpan(row, y, xBegin, std::min(xEnd, skip.begin), scratch);
    paintSpan(row, y, std::max(xBegin, skip.end), xEnd, scratch);
}

void LayerPainter::paintSpan(std::uint8_t* row, int y, int x0, int x1, Scratch& scratch) const {
    if (x0 >= x1) return;
    if (path_ == Path::flat) {
        if (color_[3] == 0) return;
        if (color_[3] == 255) {
            std::uint32_t pixel;
            std::memcpy(&pixel, color_, 4);
            RowKernels::fill(row + x0 * 4, x1 - x0, pixel);
            return;
        }
        scratch.wide.resize(chunk * 4);
        for (int i = 0; i < chunk; ++i) std::memcpy(&scratch.wide[static_cast<std::size_t>(i) * 4], wideColor_, 8);
        for (int from = x0; from < x1; from += chunk)
            RowKernels::drawWide(scratch.wide.data(), row + from * 4, std::min(chunk, x1 - from), 65536);
        return;
    }
    const double cy = y + 0.5;
    if (path_ == Path::copy) {
        const int sy = y + static_cast<int>(map_.v0), shift = static_cast<int>(map_.u0);
        if (sy < 0 || sy >= picture_.height) return;
        x0 = std::max(x0, -shift);
        x1 = std::min(x1, picture_.width - shift);
        if (x0 >= x1) return;
        if (cubes_.empty()) {
            // Straight from the picture's row.
            const std::uint8_t* from = picture_.pixels + static_cast<std::ptrdiff_t>(sy) * picture_.bytesPerLine +
                                       static_cast<std::ptrdiff_t>(x0 + shift) * 4;
            if (opacity_ >= 65536)
                RowKernels::drawBytes(from, row + x0 * 4, x1 - x0);
            else
                RowKernels::drawScaledBytes(from, row + x0 * 4, x1 - x0, opacity_);
            return;
        }
    } else {
        // Only where the picture can reach.
        const auto [ua, ub] = reach(map_.ux, map_.uy * cy + map_.u0, picture_.width);
        const auto [va, vb] = reach(map_.vx, map_.vy * cy + map_.v0, picture_.height);
        x0 = static_cast<int>(std::max<double>(x0, std::max(ua, va)));
        x1 = static_cast<int>(std::min<double>(x1, std::min(ub, vb)));
    }
    if (x0 >= x1) return;
    const RowBlend blend = path_ == Path::axisAligned ? blendRows(y, x0, x1, scratch) : RowBlend{};
    scratch.wide.resize(chunk * 4 + 8);
    std::uint16_t* wide = scratch.wide.data();
    for (int from = x0; from < x1; from += chunk) {
        const int n = std::min(x1, from + chunk) - from;
        sample(y, from, from + n, wide, blend, scratch);
        CubeKernels::applyCubes(cubeList_.data(), static_cast<int>(cubeList_.size()), wide, n);
        RowKernels::drawWide(wide, row + from * 4, n, opacity_);
    }
}

LayerPainter::RowBlend LayerPainter::blendRows(int y, int x0, int x1, Scratch& scratch) const {
    RowBlend blend;
    blend.innerFrom = blend.innerTo = x1;
    if (!rowsOf(y, blend.sy, blend.wy)) return blend;
    const int innerFrom = std::clamp(innerBegin_, x0, x1), innerTo = std::clamp(innerEnd_, innerFrom, x1);
    if (innerFrom >= innerTo) return blend;
    // The two source rows blended once, over the columns the inner pixels read; each output pixel then
    // comes from two neighbours of that blend. Blending a whole source row stays cheaper than sampling pixel
    // by pixel up to a reduction of about eight times; a picture reduced more is sampled pixel by pixel.
    const std::int32_t* columns = columns_.columns() - columnsBegin_;
    const int first = std::min(columns[innerFrom], columns[innerTo - 1]);
    const int last = std::max(columns[innerFrom], columns[innerTo - 1]) + 1;
    if (last - first > maxBlendReduction * (innerTo - innerFrom) + 2) return blend;
    const PictureView& p = picture_;
    const std::uint8_t* a = p.pixels + static_cast<std::ptrdiff_t>(blend.sy) * p.bytesPerLine;
    const std::uint8_t* b = blend.wy > 0 ? a + p.bytesPerLine : a;
    scratch.rows.resize(static_cast<std::size_t>(last - first + 1 + RowKernels::columnSlack) * 4);
    RowKernels::blendRows(a + first * 4, b + first * 4, blend.wy, scratch.rows.data(), last - first + 1);
    blend.innerFrom = innerFrom;
    blend.innerTo = innerTo;
    blend.first = first;
    return blend;
}

void LayerPainter::sample(int y, int x0, int x1, std::uint16_t* into, const RowBlend& blend, Scratch& scratch) const {
    const int n = x1 - x0;
    const PictureView& p = picture_;
    const Texels texels{p};
    if (path_ == Path::copy) {
        const int sy = y + static_cast<int>(map_.v0), shift = static_cast<int>(map_.u0);
        RowKernels::widen(
            p.pixels + static_cast<std::ptrdiff_t>(sy) * p.bytesPerLine + static_cast<std::ptrdiff_t>(x0 + shift) * 4, into, n);
        return;
    }
    if (path_ == Path::axisAligned) {
        // The source rows and their weight are the same along the output row; the columns come from
        // the table. Pixels outside the blend's run are sampled one by one.
        const std::int32_t* columns = columns_.columns() - columnsBegin_;
        const std::uint32_t* weights = columns_.weights() - columnsBegin_;
        auto edge = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                texels.bilinear(columns[x], blend.sy, static_cast<int>(weights[x] >> 16), blend.wy, into + (x - x0) * 4);
        };
        const int innerFrom = std::clamp(blend.innerFrom, x0, x1), innerTo = std::clamp(blend.innerTo, innerFrom, x1);
        edge(x0, innerFrom);
        edge(innerTo, x1);
        if (innerFrom < innerTo)
            RowKernels::blendColumns(scratch.rows.data(), blend.first, columns_, innerFrom - columnsBegin_,
                                     into + (innerFrom - x0) * 4, innerTo - innerFrom);
        return;
    }
    const double cy = y + 0.5;
    for (int i = 0; i < n; ++i) {
        const double cx = x0 + i + 0.5;
        const Tap u = tapOf(map_.ux * cx + map_.uy * cy + map_.u0 - 0.5);
        const Tap v = tapOf(map_.vx * cx + map_.vy * cy + map_.v0 - 0.5);
        texels.bilinear(u.index, v.index, u.weight, v.weight, into + i * 4);
    }
}

void drawOver(const PictureView& picture, int x, int y, std::uint8_t* output, int bytesPerLine, int width,
              int height, int rowBegin, int rowEnd) {
    const int top = std::max({y, rowBegin, 0}), bottom = std::min({y + picture.height, rowEnd, height});
    const int left = std::max(x, 0), right = std::min(x + picture.width, width);
    for (int oy = top; oy < bottom; ++oy) {
        const std::uint8_t* s = picture.pixels + static_cast<std::ptrdiff_t>(oy - y) * picture.bytesPerLine + (left - x) * 4;
        std::uint8_t* d = output + static_cast<std::ptrdiff_t>(oy) * bytesPerLine + left * 4;
        RowKernels::drawBytes(s, d, right - left);
    }
}

}  // namespace lumivane
