#include "render/LayerPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumivane {

namespace {

constexpr float inv255 = 1.0f / 255.0f;

// Four channels worked on at once; the compiler turns these into single vector instructions.
using Pixel = float __attribute__((vector_size(16)));
using Bytes4 = std::uint8_t __attribute__((vector_size(4)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pixel load(const std::uint8_t* p) {
    Bytes4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, Pixel);
}

[[gnu::always_inline]] inline void store(std::uint8_t* p, Pixel v) {
    const Pixel lo = {0, 0, 0, 0}, hi = {255, 255, 255, 255};
    v = v + 0.5f;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    // The low byte of each lane (every lane holds 0...255).
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    const Bytes16 lanes = reinterpret_cast<Bytes16>(__builtin_convertvector(v, Ints4));
    const Bytes4 b = __builtin_shufflevector(lanes, lanes, 0, 4, 8, 12);
    std::memcpy(p, &b, 4);
}

// rgb (lanes 0…2, 0...1) through the cube, interpolated between the four entries of the tetrahedron
// around it (tetrahedral interpolation: half the reads of trilinear, and exact along the grey axis).
// Lane 3 is left as it was.
[[gnu::always_inline]] inline Pixel cubeColour(const CubeView& cube, Pixel rgb) {
    const int n = cube.size;
    const float top = static_cast<float>(n - 1);
    // Kept in scalars (not arrays) so that they stay in registers.
    const float pr = std::clamp(rgb[0], 0.0f, 1.0f) * top, pg = std::clamp(rgb[1], 0.0f, 1.0f) * top,
                pb = std::clamp(rgb[2], 0.0f, 1.0f) * top;
    const int ir = std::min(static_cast<int>(pr), n - 2), ig = std::min(static_cast<int>(pg), n - 2),
              ib = std::min(static_cast<int>(pb), n - 2);
    const std::size_t sr = 4, sg = static_cast<std::size_t>(n) * 4, sb = static_cast<std::size_t>(n) * n * 4;
    const float* e = cube.entries + static_cast<std::size_t>(ib) * sb + static_cast<std::size_t>(ig) * sg +
                     static_cast<std::size_t>(ir) * sr;
    auto at = [e](std::size_t offset) {
        Pixel v;
        std::memcpy(&v, e + offset, sizeof v);
        return v;
    };
    // The tetrahedron: from the entry below, one step along the axis where the colour lies furthest,
    // then along the middle one, to the entry above. Chosen without branches (colours vary too much
    // from pixel to pixel for branches to be predicted).
    const float r = pr - static_cast<float>(ir), g = pg - static_cast<float>(ig), b = pb - static_cast<float>(ib);
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), mid = r + g + b - hi - lo;
    const std::size_t first = r >= g ? (r >= b ? sr : sb) : (g >= b ? sg : sb);
    const std::size_t last = r <= g ? (r <= b ? sr : sb) : (g <= b ? sg : sb);
    const std::size_t all = sr + sg + sb;
    Pixel out = at(0) * (1 - hi) + at(first) * (hi - mid) + at(all - last) * (mid - lo) + at(all) * lo;
    out[3] = rgb[3];
    return out;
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
    Pixel px = {rgb[0], rgb[1], rgb[2], 1};
    px = cubeColour(cube, px);
    rgb[0] = px[0];
    rgb[1] = px[1];
    rgb[2] = px[2];
}

LayerPainter::LayerPainter(PictureView picture, PixelMap map, Clip clip, std::vector<CubeView> cubes, float opacity)
    : picture_(picture), map_(map), clip_(clip), cubes_(std::move(cubes)), opacity_(opacity) {
    copies_ = map.ux == 1 && map.vy == 1 && map.uy == 0 && map.vx == 0 && map.u0 == std::floor(map.u0) &&
              map.v0 == std::floor(map.v0);
}

LayerPainter::LayerPainter(const float color[4], Clip clip, std::vector<CubeView> cubes, float opacity)
    : flat_(true), clip_(clip), cubes_(std::move(cubes)), opacity_(opacity) {
    std::copy(color, color + 4, color_);
}

// The row kernels are built twice, for the baseline processor and for AVX2 (chosen when the program
// starts): the wider target turns the byte-to-float conversions into single instructions.
#define LUMIVANE_ROW_KERNEL __attribute__((target_clones("avx2,fma", "default")))

LUMIVANE_ROW_KERNEL
void LayerPainter::sampleRow(int y, int x0, int x1, float* into) const {
    const int n = x1 - x0;
    Pixel* out = reinterpret_cast<Pixel*>(into);
    if (flat_) {
        const Pixel c = {color_[0], color_[1], color_[2], color_[3]};
        for (int i = 0; i < n; ++i) out[i] = c;
        return;
    }
    const PictureView& p = picture_;
    const Pixel zero = {0, 0, 0, 0};
    const double cy = y + 0.5;
    if (copies_) {
        const int sy = y + static_cast<int>(map_.v0);
        const int shift = static_cast<int>(map_.u0);
        for (int i = 0; i < n; ++i) out[i] = zero;
        if (sy < 0 || sy >= p.height) return;
        const std::uint8_t* row = p.pixels + static_cast<std::ptrdiff_t>(sy) * p.bytesPerLine;
        const int from = std::max(x0, -shift), to = std::min(x1, p.width - shift);
        for (int x = from; x < to; ++x) out[x - x0] = load(row + static_cast<std::ptrdiff_t>(x + shift) * 4) * inv255;
        return;
    }
    const int w = p.width, h = p.height;
    const std::ptrdiff_t bpl = p.bytesPerLine;
    auto texel = [&](int sx, int sy) {
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) return zero;
        return load(p.pixels + sy * bpl + sx * 4);
    };
    if (map_.uy == 0 && map_.vx == 0) {
        // Axis-aligned: the source rows and their weight are the same along the output row.
        const double fy = map_.vy * cy + map_.v0 - 0.5;
        const double fly = std::floor(fy);
        const int sy = static_cast<int>(fly);
        const float wy = static_cast<float>(fy - fly);
        const bool rowsInside = sy >= 0 && sy + 1 < h;
        const std::uint8_t* a = rowsInside ? p.pixels + sy * bpl : nullptr;
        const std::uint8_t* b = a ? a + bpl : nullptr;
        const double step = map_.ux, start = map_.ux * (x0 + 0.5) + map_.u0 - 0.5;
        for (int i = 0; i < n; ++i) {
            const double fx = start + step * i;
            const double flx = std::floor(fx);
            const int sx = static_cast<int>(flx);
            const float wx = static_cast<float>(fx - flx);
            Pixel t0, t1, b0, b1;
            if (a && sx >= 0 && sx + 1 < w) {
                t0 = load(a + sx * 4), t1 = load(a + sx * 4 + 4), b0 = load(b + sx * 4), b1 = load(b + sx * 4 + 4);
            } else {
                t0 = texel(sx, sy), t1 = texel(sx + 1, sy), b0 = texel(sx, sy + 1), b1 = texel(sx + 1, sy + 1);
            }
            const Pixel top = t0 + (t1 - t0) * wx, bottom = b0 + (b1 - b0) * wx;
            out[i] = (top + (bottom - top) * wy) * inv255;
        }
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
        out[i] = (top + (bottom - top) * wy) * inv255;
    }
}

LUMIVANE_ROW_KERNEL
void LayerPainter::paintRows(std::uint8_t* output, int bytesPerLine, int width, int rowBegin, int rowEnd,
                             std::vector<float>& scratch) const {
    auto [xBegin, xEnd] = pixelSpan(clip_.x0, clip_.x1, width);
    auto [yBegin, yEnd] = pixelSpan(clip_.y0, clip_.y1, rowEnd);
    yBegin = std::max(yBegin, rowBegin);
    if (xBegin >= xEnd) return;
    constexpr int chunk = 256;
    scratch.resize(chunk * 4 + 4);
    // Rows of four-float pixels, aligned for vector loads.
    float* aligned = reinterpret_cast<float*>((reinterpret_cast<std::uintptr_t>(scratch.data()) + 15) & ~std::uintptr_t{15});
    Pixel* row = reinterpret_cast<Pixel*>(aligned);

    for (int y = yBegin; y < yEnd; ++y) {
        int x0 = xBegin, x1 = xEnd;
        if (!flat_) {
            // Only where the picture can reach.
            const double cy = y + 0.5;
            auto [ua, ub] = reach(map_.ux, map_.uy * cy + map_.u0, picture_.width);
            auto [va, vb] = reach(map_.vx, map_.vy * cy + map_.v0, picture_.height);
            x0 = static_cast<int>(std::max<double>(x0, std::max(ua, va)));
            x1 = static_cast<int>(std::min<double>(x1, std::min(ub, vb)));
            if (x0 >= x1) continue;
        }
        // In pieces that stay in the first-level cache between the stages.
        for (int from = x0; from < x1; from += chunk) {
            const int n = std::min(x1, from + chunk) - from;
            sampleRow(y, from, from + n, aligned);

            if (!cubes_.empty()) {
                for (int i = 0; i < n; ++i) {
                    const float a = row[i][3];
                    if (a <= 0) continue;
                    // BGRA in memory: the cube takes red, green, blue, unpremultiplied.
                    Pixel rgb = {row[i][2], row[i][1], row[i][0], a};
                    if (a < 1) rgb = rgb / a;
                    for (const CubeView& cube : cubes_) rgb = cubeColour(cube, rgb);
                    const Pixel bgr = {rgb[2] * a, rgb[1] * a, rgb[0] * a, a};
                    row[i] = bgr;
                }
            }

            std::uint8_t* out = output + static_cast<std::ptrdiff_t>(y) * bytesPerLine + from * 4;
            const float opacity = opacity_;
            if (opacity >= 1) {
                for (int i = 0; i < n; ++i) {
                    const Pixel s = row[i];
                    if (s[3] >= 1) {
                        store(out + i * 4, s * 255.0f);
                        continue;
                    }
                    store(out + i * 4, s * 255.0f + load(out + i * 4) * (1.0f - s[3]));
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    const Pixel s = row[i] * opacity;
                    store(out + i * 4, s * 255.0f + load(out + i * 4) * (1.0f - s[3]));
                }
            }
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
        for (int i = 0; i < right - left; ++i) {
            const unsigned keep = 255u - s[i * 4 + 3];
            for (int c = 0; c < 4; ++c)
                d[i * 4 + c] = static_cast<std::uint8_t>(s[i * 4 + c] + (d[i * 4 + c] * keep + 127) / 255);
        }
    }
}

}  // namespace lumivane
