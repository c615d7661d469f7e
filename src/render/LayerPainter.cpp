#include "render/LayerPainter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace lumivane {

namespace {

// Four channels worked on at once; the compiler turns these into single vector instructions.
using Pixel = float __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));  // four pixels
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));  // four pixels, a channel in 16 bits
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));  // two pixels
using Floats8 = float __attribute__((vector_size(32)));       // two pixels

// Columns of one table at most; a map that would need more (a picture stretched beyond sense) is
// sampled pixel by pixel.
constexpr int columnLimit = 1 << 16;

// A pixel's four bytes as floats, 0...255.
[[gnu::always_inline]] inline Pixel load(const std::uint8_t* p) {
    Bytes4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Pixel);
}

// Four pixels of floats (0...255 per channel), rounded to bytes.
[[gnu::always_inline]] inline Bytes16 pack(Pixel p0, Pixel p1, Pixel p2, Pixel p3) {
    auto lanes = [](Pixel v) {
        const Pixel lo = {0, 0, 0, 0}, hi = {255, 255, 255, 255};
        v = v + 0.5f;
        v = v > lo ? v : lo;  // also turns NaN into 0
        v = v < hi ? v : hi;
        return reinterpret_cast<Bytes16>(__builtin_convertvector(v, Ints4));
    };
    // The low byte of each lane (every lane holds 0...255).
    const Bytes16 a = __builtin_shufflevector(lanes(p0), lanes(p1), 0, 4, 8, 12, 16, 20, 24, 28, 0, 4, 8, 12, 16, 20,
                                              24, 28);
    const Bytes16 b = __builtin_shufflevector(lanes(p2), lanes(p3), 0, 4, 8, 12, 16, 20, 24, 28, 0, 4, 8, 12, 16, 20,
                                              24, 28);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
}

constexpr std::uint64_t alphaBits = 0xff000000ff000000ull;

[[gnu::always_inline]] inline bool allOpaque(Bytes16 s) {
    std::uint64_t w[2];
    std::memcpy(w, &s, sizeof w);
    return (w[0] & w[1] & alphaBits) == alphaBits;
}

[[gnu::always_inline]] inline bool allClear(Bytes16 s) {
    std::uint64_t w[2];
    std::memcpy(w, &s, sizeof w);
    return ((w[0] | w[1]) & alphaBits) == 0;
}

// Four premultiplied pixels over four others, each channel s + d × (255 − s alpha) ÷ 255, rounded
// (x ÷ 255 as (x + 128 + (x + 128) ÷ 256) ÷ 256, exact for 0...65025).
[[gnu::always_inline]] inline Bytes16 over(Bytes16 s, Bytes16 d) {
    const Words16 sw = __builtin_convertvector(s, Words16);
    const Words16 alpha = __builtin_shufflevector(sw, sw, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    Words16 x = __builtin_convertvector(d, Words16) * (255 - alpha) + 128;
    x = sw + ((x + (x >> 8)) >> 8);
    x = x < 255 ? x : 255;
    return __builtin_convertvector(x, Bytes16);
}

// Draws `count` (1...4) premultiplied pixels given as bytes over the output at `out`.
[[gnu::always_inline]] inline void drawFour(Bytes16 s, std::uint8_t* out, int count) {
    if (count == 4 && allOpaque(s)) {
        std::memcpy(out, &s, 16);
    } else if (!allClear(s)) {
        Bytes16 d = {};
        std::memcpy(&d, out, static_cast<std::size_t>(count) * 4);
        d = over(s, d);
        std::memcpy(out, &d, static_cast<std::size_t>(count) * 4);
    }
}

// Draws `count` (1...4) premultiplied pixels given as floats (0...255) over the output at `out`, each
// channel s + d × (1 − s alpha ÷ 255), rounded once.
[[gnu::always_inline]] inline void drawFour(const Pixel p[4], std::uint8_t* out, int count) {
    if (count == 4 && std::min(std::min(p[0][3], p[1][3]), std::min(p[2][3], p[3][3])) >= 255) {
        const Bytes16 s = pack(p[0], p[1], p[2], p[3]);
        std::memcpy(out, &s, 16);
        return;
    }
    if (std::max(std::max(p[0][3], p[1][3]), std::max(p[2][3], p[3][3])) <= 0) return;
    constexpr float inv255 = 1.0f / 255;
    Pixel v[4] = {};
    for (int k = 0; k < count; ++k) v[k] = p[k] + load(out + k * 4) * (1 - p[k][3] * inv255);
    const Bytes16 r = pack(v[0], v[1], v[2], v[3]);
    std::memcpy(out, &r, static_cast<std::size_t>(count) * 4);
}

// n premultiplied pixels (bytes) over the output, scaled by the opacity first.
[[gnu::always_inline]] inline void drawBytes(const std::uint8_t* from, std::uint8_t* out, int n, float opacity) {
    for (int i = 0; i < n; i += 4) {
        const int count = std::min(4, n - i);
        if (opacity >= 1) {
            Bytes16 s = {};
            std::memcpy(&s, from + i * 4, static_cast<std::size_t>(count) * 4);
            drawFour(s, out + i * 4, count);
        } else {
            Pixel p[4] = {};
            for (int k = 0; k < count; ++k) p[k] = load(from + (i + k) * 4) * opacity;
            drawFour(p, out + i * 4, count);
        }
    }
}

// n premultiplied pixels (floats, 0...255) over the output, scaled by the opacity first. The row holds
// whole groups of four (what lies past n is not drawn).
[[gnu::always_inline]] inline void drawFloats(const Pixel* from, std::uint8_t* out, int n, float opacity) {
    const float k = std::min(opacity, 1.0f);
    for (int i = 0; i < n; i += 4) {
        const Pixel p[4] = {from[i] * k, from[i + 1] * k, from[i + 2] * k, from[i + 3] * k};
        drawFour(p, out + i * 4, std::min(4, n - i));
    }
}

// Four colours through the cube, interpolated between the four entries of the tetrahedron around each
// (tetrahedral interpolation: half the reads of trilinear, and exact along the grey axis). Red, green
// and blue (0...1) with a pixel per lane in, the four colours out (red, green, blue in lanes 0…2 of
// each; lane 3 undefined).
[[gnu::always_inline]] inline void cubeFour(const CubeView& cube, Pixel r, Pixel g, Pixel b, Pixel out[4]) {
    const int n = cube.size;
    const Pixel zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    const float top = static_cast<float>(n - 1);
    const Ints4 lastCell = {n - 2, n - 2, n - 2, n - 2};
    auto grid = [&](Pixel v) {
        v = v > zero ? v : zero;  // NaN becomes 0
        return (v < one ? v : one) * top;
    };
    auto cellOf = [&](Pixel p) {
        const Ints4 c = __builtin_convertvector(p, Ints4);
        return c < lastCell ? c : lastCell;
    };
    const Pixel pr = grid(r), pg = grid(g), pb = grid(b);
    const Ints4 cr = cellOf(pr), cg = cellOf(pg), cb = cellOf(pb);
    const Pixel fr = pr - __builtin_convertvector(cr, Pixel), fg = pg - __builtin_convertvector(cg, Pixel),
                fb = pb - __builtin_convertvector(cb, Pixel);
    const Ints4 sr = {4, 4, 4, 4}, sg = sr * n, sb = sg * n, all = sr + sg + sb;
    const Ints4 base = cb * sb + cg * sg + cr * sr;
    const Pixel hi = fr > fg ? (fr > fb ? fr : fb) : (fg > fb ? fg : fb);
    const Pixel lo = fr < fg ? (fr < fb ? fr : fb) : (fg < fb ? fg : fb);
    const Pixel mid = fr + fg + fb - hi - lo;
    const Ints4 first = fr >= fg ? (fr >= fb ? sr : sb) : (fg >= fb ? sg : sb);
    const Ints4 last = fr <= fg ? (fr <= fb ? sr : sb) : (fg <= fb ? sg : sb);
    const Ints4 second = base + first, third = base + all - last, fourth = base + all;
    const Pixel w0 = one - hi, w1 = hi - mid, w2 = mid - lo;
    for (int k = 0; k < 4; ++k) {
        auto at = [&](int offset) {
            Pixel v;
            std::memcpy(&v, cube.entries + offset, sizeof v);
            return v;
        };
        out[k] = at(base[k]) * w0[k] + at(second[k]) * w1[k] + at(third[k]) * w2[k] + at(fourth[k]) * lo[k];
    }
}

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

}  // namespace

void applyCube(const CubeView& cube, float rgb[3]) {
    const Pixel r = {rgb[0], rgb[0], rgb[0], rgb[0]}, g = {rgb[1], rgb[1], rgb[1], rgb[1]},
                b = {rgb[2], rgb[2], rgb[2], rgb[2]};
    Pixel out[4];
    cubeFour(cube, r, g, b, out);
    rgb[0] = out[0][0];
    rgb[1] = out[0][1];
    rgb[2] = out[0][2];
}

LayerPainter::LayerPainter(PictureView picture, PixelMap map, Clip clip, std::vector<CubeView> cubes, float opacity)
    : picture_(picture), map_(map), clip_(clip), cubes_(std::move(cubes)), opacity_(opacity) {
    if (map.ux == 1 && map.vy == 1 && map.uy == 0 && map.vx == 0 && map.u0 == std::floor(map.u0) &&
        map.v0 == std::floor(map.v0) && std::abs(map.u0) < columnLimit && std::abs(map.v0) < columnLimit)
        path_ = Path::copy;  // the map hits pixel centres one to one: rows are copied, not interpolated
    else if (map.uy == 0 && map.vx == 0 && map.ux != 0)
        makeColumns();
}

LayerPainter::LayerPainter(const float color[4], Clip clip, std::vector<CubeView> cubes, float opacity)
    : path_(Path::flat), clip_(clip), cubes_(std::move(cubes)), opacity_(opacity) {
    // The same for every pixel: put through the cubes and the opacity once.
    alignas(16) float pixel[16] = {};  // the row kernels work in groups of four
    for (int c = 0; c < 4; ++c) pixel[c] = color[c] * 255;
    gradeRow(pixel, 1);
    for (int c = 0; c < 4; ++c) color_[c] = pixel[c] * std::min(1.0f, std::max(0.0f, opacity));
}

void LayerPainter::makeColumns() {
    // With uy = 0 the columns are the same on every row.
    const auto [ua, ub] = reach(map_.ux, map_.u0, picture_.width);
    const auto [clipBegin, clipEnd] = pixelSpan(clip_.x0, clip_.x1, INT_MAX / 2);
    const double begin = std::max<double>(clipBegin, ua), end = std::min<double>(clipEnd, ub);
    if (!(end - begin <= columnLimit)) return;  // sampled pixel by pixel
    path_ = Path::axisAligned;
    if (!(begin < end)) return;
    columnsBegin_ = static_cast<int>(begin);
    columnsEnd_ = static_cast<int>(end);
    innerBegin_ = columnsEnd_;
    innerEnd_ = columnsBegin_;
    const std::size_t count = static_cast<std::size_t>(columnsEnd_ - columnsBegin_);
    sourceColumns_.resize(count);
    columnWeights_.resize(count);
    for (int x = columnsBegin_; x < columnsEnd_; ++x) {
        const double fx = map_.ux * (x + 0.5) + map_.u0 - 0.5;
        const double flx = std::floor(fx);
        const int sx = static_cast<int>(flx);
        sourceColumns_[static_cast<std::size_t>(x - columnsBegin_)] = sx;
        columnWeights_[static_cast<std::size_t>(x - columnsBegin_)] = static_cast<float>(fx - flx);
        // The source column moves one way along the row, so these columns are one run.
        if (sx >= 0 && sx + 1 < picture_.width) {
            innerBegin_ = std::min(innerBegin_, x);
            innerEnd_ = x + 1;
        }
    }
    if (innerBegin_ >= innerEnd_) innerBegin_ = innerEnd_ = columnsBegin_;
}

// The row kernels are built twice, for the baseline processor and for AVX2 (chosen when the program
// starts): the wider target turns the byte-to-float conversions into single instructions.
#define LUMIVANE_ROW_KERNEL __attribute__((target_clones("avx2,fma", "default")))

LUMIVANE_ROW_KERNEL
void LayerPainter::sampleRow(int y, int x0, int x1, float* into) const {
    const int n = x1 - x0;
    Pixel* out = reinterpret_cast<Pixel*>(into);
    const PictureView& p = picture_;
    const Pixel zero = {0, 0, 0, 0};
    const double cy = y + 0.5;
    if (path_ == Path::copy) {
        const int sy = y + static_cast<int>(map_.v0);
        const int shift = static_cast<int>(map_.u0);
        for (int i = 0; i < n; ++i) out[i] = zero;
        if (sy < 0 || sy >= p.height) return;
        const std::uint8_t* row = p.pixels + static_cast<std::ptrdiff_t>(sy) * p.bytesPerLine;
        const int from = std::max(x0, -shift), to = std::min(x1, p.width - shift);
        for (int x = from; x < to; ++x) out[x - x0] = load(row + static_cast<std::ptrdiff_t>(x + shift) * 4);
        return;
    }
    const int w = p.width, h = p.height;
    const std::ptrdiff_t bpl = p.bytesPerLine;
    auto texel = [&](int sx, int sy) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return zero;
        return load(p.pixels + sy * bpl + sx * 4);
    };
    if (path_ == Path::axisAligned) {
        // The source rows and their weight are the same along the output row; the columns come from
        // the table.
        const double fy = map_.vy * cy + map_.v0 - 0.5;
        const double fly = std::floor(fy);
        const int sy = static_cast<int>(fly);
        const float wy = static_cast<float>(fy - fly);
        const int* columns = sourceColumns_.data() - columnsBegin_;
        const float* weights = columnWeights_.data() - columnsBegin_;
        auto edge = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const int sx = columns[x];
                const float wx = weights[x];
                const Pixel top = texel(sx, sy) + (texel(sx + 1, sy) - texel(sx, sy)) * wx;
                const Pixel bottom = texel(sx, sy + 1) + (texel(sx + 1, sy + 1) - texel(sx, sy + 1)) * wx;
                out[x - x0] = top + (bottom - top) * wy;
            }
        };
        if (!(sy >= 0 && sy + 1 < h)) {
            edge(x0, x1);
            return;
        }
        const int innerFrom = std::clamp(innerBegin_, x0, x1), innerTo = std::clamp(innerEnd_, innerFrom, x1);
        edge(x0, innerFrom);
        const std::uint8_t* a = p.pixels + sy * bpl;
        const std::uint8_t* b = a + bpl;
        if (innerFrom < innerTo) {
            // The two source rows blended first, over the columns this piece reads; then each output
            // pixel from two neighbours of that blend.
            const int first = std::min(columns[innerFrom], columns[innerTo - 1]);
            const int last = std::max(columns[innerFrom], columns[innerTo - 1]) + 1;
            if (last - first <= 2 * (innerTo - innerFrom) + 2) {
                thread_local std::vector<Pixel> blend;
                if (blend.size() < static_cast<std::size_t>(last - first + 2))
                    blend.resize(static_cast<std::size_t>(last - first + 2));
                Pixel* v = blend.data();
                int j = first;
                for (; j < last; j += 2) {
                    Bytes8 top, bottom;
                    std::memcpy(&top, a + j * 4, 8);
                    std::memcpy(&bottom, b + j * 4, 8);
                    const Floats8 t = __builtin_convertvector(top, Floats8), d = __builtin_convertvector(bottom, Floats8);
                    const Floats8 mixed = t + (d - t) * wy;
                    std::memcpy(v + (j - first), &mixed, sizeof mixed);
                }
                if (j == last) {
                    const Pixel t = load(a + j * 4);
                    v[j - first] = t + (load(b + j * 4) - t) * wy;
                }
                v -= first;
                for (int x = innerFrom; x < innerTo; ++x) {
                    const int sx = columns[x];
                    out[x - x0] = v[sx] + (v[sx + 1] - v[sx]) * weights[x];
                }
                edge(innerTo, x1);
                return;
            }
        }
        for (int x = innerFrom; x < innerTo; ++x) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(columns[x]) * 4;
            const float wx = weights[x];
            const Pixel t0 = load(a + at), t1 = load(a + at + 4), b0 = load(b + at), b1 = load(b + at + 4);
            const Pixel top = t0 + (t1 - t0) * wx, bottom = b0 + (b1 - b0) * wx;
            out[x - x0] = top + (bottom - top) * wy;
        }
        edge(innerTo, x1);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double cx = x0 + i + 0.5;
        const double fx = map_.ux * cx + map_.uy * cy + map_.u0 - 0.5;
        const double fy = map_.vx * cx + map_.vy * cy + map_.v0 - 0.5;
        const double flx = std::floor(fx), fly = std::floor(fy);
        const int sx = static_cast<int>(flx), sy = static_cast<int>(fly);
        const float wx = static_cast<float>(fx - flx), wy = static_cast<float>(fy - fly);
        const Pixel top = texel(sx, sy) + (texel(sx + 1, sy) - texel(sx, sy)) * wx;
        const Pixel bottom = texel(sx, sy + 1) + (texel(sx + 1, sy + 1) - texel(sx, sy + 1)) * wx;
        out[i] = top + (bottom - top) * wy;
    }
}

LUMIVANE_ROW_KERNEL
void LayerPainter::gradeRow(float* row, int n) const {
    if (cubes_.empty()) return;
    // Four pixels at a time, turned into one vector per channel.
    Pixel* px = reinterpret_cast<Pixel*>(row);
    const Pixel zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    for (int i = 0; i < n; i += 4) {
        const Pixel p0 = px[i], p1 = px[i + 1], p2 = px[i + 2], p3 = px[i + 3];
        // BGRA in memory: the cubes take red, green, blue, unpremultiplied (0...1).
        Pixel b = {p0[0], p1[0], p2[0], p3[0]}, g = {p0[1], p1[1], p2[1], p3[1]}, r = {p0[2], p1[2], p2[2], p3[2]};
        const Pixel a = {p0[3], p1[3], p2[3], p3[3]};
        const Pixel toColour = one / (a > zero ? a : one);
        r *= toColour;
        g *= toColour;
        b *= toColour;
        Pixel out[4];
        for (std::size_t c = 0;; ++c) {
            cubeFour(cubes_[c], r, g, b, out);
            if (c + 1 == cubes_.size()) break;
            r = Pixel{out[0][0], out[1][0], out[2][0], out[3][0]};
            g = Pixel{out[0][1], out[1][1], out[2][1], out[3][1]};
            b = Pixel{out[0][2], out[1][2], out[2][2], out[3][2]};
        }
        const Pixel alpha = a > zero ? a : zero;
        for (int k = 0; k < 4; ++k) {
            Pixel v = __builtin_shufflevector(out[k], out[k], 2, 1, 0, 3) * alpha[k];
            v[3] = alpha[k];
            px[i + k] = v;
        }
    }
}

LUMIVANE_ROW_KERNEL
void LayerPainter::paintRows(std::uint8_t* output, int bytesPerLine, int width, int rowBegin, int rowEnd,
                             std::vector<float>& scratch) const {
    auto [xBegin, xEnd] = pixelSpan(clip_.x0, clip_.x1, width);
    auto [yBegin, yEnd] = pixelSpan(clip_.y0, clip_.y1, rowEnd);
    yBegin = std::max(yBegin, rowBegin);
    if (xBegin >= xEnd) return;
    auto outputRow = [&](int y) { return output + static_cast<std::ptrdiff_t>(y) * bytesPerLine; };

    if (path_ == Path::flat) {
        const Pixel c = {color_[0], color_[1], color_[2], color_[3]};
        const Pixel four[4] = {c, c, c, c};
        if (c[3] <= 0) return;
        for (int y = yBegin; y < yEnd; ++y)
            for (int x = xBegin; x < xEnd; x += 4) drawFour(four, outputRow(y) + x * 4, std::min(4, xEnd - x));
        return;
    }
    if (path_ == Path::copy && cubes_.empty()) {
        // Straight from the picture's rows.
        const int shift = static_cast<int>(map_.u0);
        const int from = std::max(xBegin, -shift), to = std::min(xEnd, picture_.width - shift);
        if (from >= to) return;
        for (int y = yBegin; y < yEnd; ++y) {
            const int sy = y + static_cast<int>(map_.v0);
            if (sy < 0 || sy >= picture_.height) continue;
            const std::uint8_t* row = picture_.pixels + static_cast<std::ptrdiff_t>(sy) * picture_.bytesPerLine;
            drawBytes(row + static_cast<std::ptrdiff_t>(from + shift) * 4, outputRow(y) + from * 4, to - from, opacity_);
        }
        return;
    }
    if (path_ == Path::axisAligned) {
        xBegin = std::max(xBegin, columnsBegin_);
        xEnd = std::min(xEnd, columnsEnd_);
        if (xBegin >= xEnd) return;
    }

    constexpr int chunk = 256;
    scratch.resize(chunk * 4 + 4);
    // Rows of four-float pixels, aligned for vector loads.
    float* aligned = reinterpret_cast<float*>((reinterpret_cast<std::uintptr_t>(scratch.data()) + 15) & ~std::uintptr_t{15});
    const Pixel* row = reinterpret_cast<const Pixel*>(aligned);

    for (int y = yBegin; y < yEnd; ++y) {
        // Only where the picture can reach.
        const double cy = y + 0.5;
        auto [ua, ub] = reach(map_.ux, map_.uy * cy + map_.u0, picture_.width);
        auto [va, vb] = reach(map_.vx, map_.vy * cy + map_.v0, picture_.height);
        const int x0 = static_cast<int>(std::max<double>(xBegin, std::max(ua, va)));
        const int x1 = static_cast<int>(std::min<double>(xEnd, std::min(ub, vb)));
        // In pieces that stay in the first-level cache between the stages.
        for (int from = x0; from < x1; from += chunk) {
            const int n = std::min(x1, from + chunk) - from;
            sampleRow(y, from, from + n, aligned);
            gradeRow(aligned, n);
            drawFloats(row, outputRow(y) + from * 4, n, opacity_);
        }
    }
}

void drawOver(const PictureView& picture, int x, int y, std::uint8_t* output, int bytesPerLine, int width,
              int height, int rowBegin, int rowEnd) {
    const int top = std::max({y, rowBegin, 0}), bottom = std::min({y + picture.height, rowEnd, height});
    const int left = std::max(x, 0), right = std::min(x + picture.width, width);
    for (int oy = top; oy < bottom; ++oy) {
        const std::uint8_t* s = picture.pixels + static_cast<std::ptrdiff_t>(oy - y) * picture.bytesPerLine + (left - x) * 4;
        std::uint8_t* d = output + static_cast<std::ptrdiff_t>(oy) * bytesPerLine + left * 4;
        drawBytes(s, d, right - left, 1.0f);
    }
}

}  // namespace lumivane
