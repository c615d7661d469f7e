#include "platform/color/CubeKernels.h"

// GCC 12's AVX-512 headers start some intrinsics from an undefined register and then warn that it may be
// used uninitialised when they are inlined (a fault of the headers, mended in GCC 13).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/color/KernelChoice.h"

namespace lumivane::CubeKernels {

namespace {

using KernelChoice::vector;

// A level of 1/65535 steps as a byte, rounded.
inline std::uint8_t byteOf(std::uint32_t v) { return static_cast<std::uint8_t>((((v * 65280) >> 16) + 128) >> 8); }

// A cube's lookup of one colour: the four entries of the tetrahedron around it and their weights.
struct Corners {
    std::int32_t at[4];
    std::uint32_t weight[4];  // in 1/65536 steps (256 as 65535), adding up to about 65536
};

// Weights of 0...256 in 1/65536 steps for a 16-bit multiply.
inline std::uint32_t weight16(std::int32_t w) { return static_cast<std::uint32_t>(w * 256 - (w >> 8)); }

// Colour (0...1, held to it; NaN counts as 0; blue, green, red) on the cube's grid.
Corners cornersOf(const PackedCube& cube, const float bgr[3]) {
    const int size = cube.size;
    const std::int32_t sr = 1, sg = size, sb = size * size, all = sr + sg + sb;
    std::int32_t cell[3], f[3];
    for (int c = 0; c < 3; ++c) {
        float v = bgr[2 - c] > 0.0f ? bgr[2 - c] : 0.0f;
        v = v < 1.0f ? v : 1.0f;
        const float grid = v < cube.split ? v * cube.lowScale : cube.highBase + (v - cube.split) * cube.highScale;
        const std::int32_t p = static_cast<std::int32_t>(grid);
        cell[c] = std::min(p >> 8, size - 2);
        f[c] = p - (cell[c] << 8);
    }
    const std::int32_t fr = f[0], fg = f[1], fb = f[2];
    const std::int32_t hi = std::max(fr, std::max(fg, fb)), lo = std::min(fr, std::min(fg, fb));
    const std::int32_t mid = fr + fg + fb - hi - lo;
    const std::int32_t first = fr >= fg ? (fr >= fb ? sr : sb) : (fg >= fb ? sg : sb);
    const std::int32_t last = fr <= fg ? (fr <= fb ? sr : sb) : (fg <= fb ? sg : sb);
    const std::int32_t base = cell[2] * sb + cell[1] * sg + cell[0] * sr;
    return {{base, base + first, base + all - last, base + all},
            {weight16(256 - hi), weight16(hi - mid), weight16(mid - lo), weight16(lo)}};
}

// The cube's colour there, blue, green, red in 1/65535 steps.
void lookUp(const PackedCube& cube, const Corners& corners, std::uint32_t out[3]) {
    const std::uint64_t* e = cube.entries.data();
    for (int c = 0; c < 3; ++c) {
        std::uint32_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += ((static_cast<std::uint32_t>(e[corners.at[k]] >> (16 * c)) & 0xffff) * corners.weight[k]) >> 16;
        out[c] = sum;
    }
}

void applyCubesPortable(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n) {
    for (int i = 0; i < n; ++i) {
        std::uint16_t* p = wide + i * 4;
        const float inverse = p[3] > 0 ? 1.0f / static_cast<float>(p[3]) : 0.0f;
        float bgr[3] = {p[0] * inverse, p[1] * inverse, p[2] * inverse};
        std::uint32_t out[3] = {};
        for (int k = 0; k < count; ++k) {
            if (k > 0)
                for (int c = 0; c < 3; ++c) bgr[c] = static_cast<float>(out[c]) * (1.0f / 65535);
            lookUp(*cubes[k], cornersOf(*cubes[k], bgr), out);
        }
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint16_t>((out[c] * p[3]) >> 16);
    }
}

void toBGRAPortable(const PackedCube& cube, const float* r, const float* g, const float* b, std::uint8_t* bgra,
                    int n) {
    for (int i = 0; i < n; ++i) {
        const float bgr[3] = {b[i], g[i], r[i]};
        std::uint32_t out[3];
        lookUp(cube, cornersOf(cube, bgr), out);
        std::uint8_t* p = bgra + i * 4;
        for (int c = 0; c < 3; ++c) p[c] = byteOf(out[c]);
        p[3] = 255;
    }
}

#define LUMIVANE_AVX2 __attribute__((target("avx2")))
#define LUMIVANE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Within each 128-bit half: each of the two pixels' alpha in all four of its 16-bit lanes.
LUMIVANE_AVX2_INLINE __m256i alphaLanes() {
    return _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14,
                            15, 14, 15, 14, 15);
}

LUMIVANE_AVX2_INLINE __m256i gridOf(const PackedCube& cube, __m256 v) {
    v = _mm256_max_ps(v, _mm256_setzero_ps());  // NaN becomes 0
    v = _mm256_min_ps(v, _mm256_set1_ps(1.0f));
    const __m256 split = _mm256_set1_ps(cube.split);
    const __m256 low = _mm256_mul_ps(v, _mm256_set1_ps(cube.lowScale));
    const __m256 high =
        _mm256_add_ps(_mm256_set1_ps(cube.highBase), _mm256_mul_ps(_mm256_sub_ps(v, split), _mm256_set1_ps(cube.highScale)));
    return _mm256_cvttps_epi32(_mm256_blendv_ps(high, low, _mm256_cmp_ps(v, split, _CMP_LT_OQ)));
}

LUMIVANE_AVX2_INLINE __m256i weight16(__m256i w) {
    return _mm256_sub_epi32(_mm256_slli_epi32(w, 8), _mm256_srli_epi32(w, 8));
}

// The entry at the index in the low half of the word.
LUMIVANE_AVX2_INLINE long long entryAt(const std::uint64_t* entries, std::uint64_t index) {
    return static_cast<long long>(entries[index & 0xffffffffu]);
}

// The entries at eight indexes as two registers of four pixels each (lanes as a wide pixel's). Read one
// by one (a gather costs more than eight loads on many processors), the indexes moved out two at a time,
// which spares the shuffle port.
LUMIVANE_AVX2_INLINE void entriesAt(const std::uint64_t* entries, __m256i index, __m256i& first, __m256i& second) {
    const __m128i a = _mm256_castsi256_si128(index), b = _mm256_extracti128_si256(index, 1);
    const std::uint64_t p0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(a));
    const std::uint64_t p1 = static_cast<std::uint64_t>(_mm_extract_epi64(a, 1));
    const std::uint64_t p2 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(b));
    const std::uint64_t p3 = static_cast<std::uint64_t>(_mm_extract_epi64(b, 1));
    first = _mm256_setr_epi64x(entryAt(entries, p0), entryAt(entries, p0 >> 32), entryAt(entries, p1),
                               entryAt(entries, p1 >> 32));
    second = _mm256_setr_epi64x(entryAt(entries, p2), entryAt(entries, p2 >> 32), entryAt(entries, p3),
                                entryAt(entries, p3 >> 32));
}

// yes in the lanes where a ≥ b, else no.
LUMIVANE_AVX2_INLINE __m256i pickAtLeast(__m256i yes, __m256i no, __m256i a, __m256i b) {
    return _mm256_blendv_epi8(yes, no, _mm256_cmpgt_epi32(b, a));
}

// What a lookup needs of a cube, in every lane: made once for a run of pixels where it can be.
struct Lattice {
    const std::uint64_t* entries;
    int shift;  // log2 of the side when it is a power of two (indexes by shifting), else 0
    __m256i lastCell, sg, sb, all;
};

LUMIVANE_AVX2_INLINE Lattice latticeOf(const PackedCube& cube, bool byShifting) {
    const int size = cube.size;
    return {cube.entries.data(), byShifting ? __builtin_ctz(static_cast<unsigned>(size)) : 0,
            _mm256_set1_epi32(size - 2), _mm256_set1_epi32(size), _mm256_set1_epi32(size * size),
            _mm256_set1_epi32(1 + size + size * size)};
}

// Eight colours, given as their places on a cube's grid (pr, pg, pb: 1/256 steps of a node), through
// the cube (cornersOf and lookUp, eight at a time): the result as wide-pixel lanes, pixels 0...3 in `low`,
// 4...7 in `high`, 1/65535 steps, alpha lane 0.
LUMIVANE_AVX2_INLINE void throughCube(const Lattice& cube, __m256i pr, __m256i pg, __m256i pb, __m256i& low,
                                      __m256i& high) {
    const std::uint64_t* entries = cube.entries;
    const int shift = cube.shift;
    const __m256i lastCell = cube.lastCell, sr = _mm256_set1_epi32(1), sg = cube.sg, sb = cube.sb, all = cube.all;
    const __m256i full = _mm256_set1_epi32(256);
    const __m256i cr = _mm256_min_epi32(_mm256_srli_epi32(pr, 8), lastCell);
    const __m256i cg = _mm256_min_epi32(_mm256_srli_epi32(pg, 8), lastCell);
    const __m256i cb = _mm256_min_epi32(_mm256_srli_epi32(pb, 8), lastCell);
    const __m256i fr = _mm256_sub_epi32(pr, _mm256_slli_epi32(cr, 8));
    const __m256i fg = _mm256_sub_epi32(pg, _mm256_slli_epi32(cg, 8));
    const __m256i fb = _mm256_sub_epi32(pb, _mm256_slli_epi32(cb, 8));
    const __m256i hi = _mm256_max_epi32(fr, _mm256_max_epi32(fg, fb));
    const __m256i lo = _mm256_min_epi32(fr, _mm256_min_epi32(fg, fb));
    const __m256i mid = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(fr, _mm256_add_epi32(fg, fb)), hi), lo);
    // The axis of the largest fraction, and of the smallest (ties broken as cornersOf breaks them).
    const __m256i first = pickAtLeast(pickAtLeast(sr, sb, fr, fb), pickAtLeast(sg, sb, fg, fb), fr, fg);
    const __m256i last = pickAtLeast(pickAtLeast(sr, sb, fb, fr), pickAtLeast(sg, sb, fb, fg), fg, fr);
    const __m256i base =
        shift > 0 ? _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(cb, 2 * shift), _mm256_slli_epi32(cg, shift)), cr)
                  : _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(cb, sb), _mm256_mullo_epi32(cg, sg)), cr);
    const __m256i at[4] = {base, _mm256_add_epi32(base, first), _mm256_sub_epi32(_mm256_add_epi32(base, all), last),
                           _mm256_add_epi32(base, all)};
    const __m256i w[4] = {weight16(_mm256_sub_epi32(full, hi)), weight16(_mm256_sub_epi32(hi, mid)),
                          weight16(_mm256_sub_epi32(mid, lo)), weight16(lo)};
    // Each pixel's weight in the four 16-bit lanes of its entry: doubled within its 32-bit lane, then spread.
    const __m256i doubled = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5,
                                             8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i lowPixels = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), highPixels = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    __m256i outLow = _mm256_setzero_si256(), outHigh = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
        __m256i e0, e1;
        entriesAt(entries, at[k], e0, e1);
        const __m256i paired = _mm256_shuffle_epi8(w[k], doubled);
        outLow = _mm256_add_epi16(outLow, _mm256_mulhi_epu16(e0, _mm256_permutevar8x32_epi32(paired, lowPixels)));
        outHigh = _mm256_add_epi16(outHigh, _mm256_mulhi_epu16(e1, _mm256_permutevar8x32_epi32(paired, highPixels)));
    }
    low = outLow;
    high = outHigh;
}

// Eight colours (blue, green, red planes) through a packed cube: the result as throughCube gives it.
LUMIVANE_AVX2_INLINE void cubeEight(const PackedCube& cube, const __m256 bgr[3], __m256i& low, __m256i& high) {
    throughCube(latticeOf(cube, false), gridOf(cube, bgr[2]), gridOf(cube, bgr[1]), gridOf(cube, bgr[0]), low, high);
}

// Planes of eight pixels (blue | green << 16, red | alpha << 16) from two registers of four wide pixels.
LUMIVANE_AVX2_INLINE void planesOf(__m256i low, __m256i high, __m256i& blueGreen, __m256i& redAlpha) {
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(low, split), b = _mm256_permutevar8x32_epi32(high, split);
    blueGreen = _mm256_permute2x128_si256(a, b, 0x20);
    redAlpha = _mm256_permute2x128_si256(a, b, 0x31);
}

// A wide channel of an opaque pixel (0...65280) on an even grid: as gridOf gives it, the holding to 0...1
// left out (the quotient exceeds 1 by a rounding at most, which the truncation drops).
LUMIVANE_AVX2_INLINE __m256i opaqueGrid(__m256i v, __m256 inverse, __m256 lowScale) {
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), inverse), lowScale));
}

// Eight opaque wide pixels through one cube of an even grid whose side is 2^shift: as applyCubesVector's
// long way, with what it needs for any cube and any alpha left out (the colour is the pixel itself, and
// values of 0...65280 need no holding to 0...1). Gives the same pixels.
LUMIVANE_AVX2_INLINE void opaqueEight(const Lattice& cube, __m256 lowScale, __m256i& low, __m256i& high) {
    const __m256i lowHalf = _mm256_set1_epi32(0xffff);
    const __m256 inverse = _mm256_set1_ps(1.0f / (255 * 256));
    __m256i blueGreen, redAlpha;
    planesOf(low, high, blueGreen, redAlpha);
    throughCube(cube, opaqueGrid(_mm256_and_si256(redAlpha, lowHalf), inverse, lowScale),
                opaqueGrid(_mm256_srli_epi32(blueGreen, 16), inverse, lowScale),
                opaqueGrid(_mm256_and_si256(blueGreen, lowHalf), inverse, lowScale), low, high);
}

// Premultiplied again (alpha as it was) and stored: the colours from the cubes of the eight wide pixels
// low and high, which `at` held.
LUMIVANE_AVX2_INLINE void storePremultiplied(__m256i* at, __m256i low, __m256i high, __m256i outLow, __m256i outHigh) {
    const __m256i alphaLow = _mm256_shuffle_epi8(low, alphaLanes()), alphaHigh = _mm256_shuffle_epi8(high, alphaLanes());
    _mm256_storeu_si256(at, _mm256_blend_epi16(_mm256_mulhi_epu16(outLow, alphaLow), low, 0x88));
    _mm256_storeu_si256(at + 1, _mm256_blend_epi16(_mm256_mulhi_epu16(outHigh, alphaHigh), high, 0x88));
}

// Eight wide pixels (at `at`) through the cubes, whatever their alpha and the cubes' grids. Kept out of
// line, so that the short way's loop keeps its registers.
__attribute__((target("avx2"), noinline)) void cubesEight(const PackedCube* const* cubes, int count, __m256i* at) {
    const __m256i lowHalf = _mm256_set1_epi32(0xffff);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), step = _mm256_set1_ps(1.0f / 65535);
    const __m256i low = _mm256_loadu_si256(at), high = _mm256_loadu_si256(at + 1);
    __m256i blueGreen, redAlpha;
    planesOf(low, high, blueGreen, redAlpha);
    const __m256 alpha = _mm256_cvtepi32_ps(_mm256_srli_epi32(redAlpha, 16));
    __m256 inverse = _mm256_and_ps(_mm256_div_ps(one, alpha), _mm256_cmp_ps(alpha, zero, _CMP_GT_OQ));
    __m256i outLow = low, outHigh = high;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            planesOf(outLow, outHigh, blueGreen, redAlpha);
            inverse = step;
        }
        const __m256 bgr[3] = {_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(blueGreen, lowHalf)), inverse),
                               _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(blueGreen, 16)), inverse),
                               _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(redAlpha, lowHalf)), inverse)};
        cubeEight(*cubes[k], bgr, outLow, outHigh);
    }
    storePremultiplied(at, low, high, outLow, outHigh);
}

LUMIVANE_AVX2 void applyCubesVector(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n) {
    // One cube on an even grid with a side of a power of two (a look, a grade): opaque pixels take the
    // short way.
    const PackedCube& only = *cubes[0];
    const bool shortWay = count == 1 && only.evenPowerOfTwo();
    const Lattice lattice = latticeOf(only, true);
    const __m256 lowScale = _mm256_set1_ps(only.lowScale);
    const __m256i opaqueAlpha = _mm256_set1_epi64x(static_cast<long long>(0xff00ull << 48));
    const __m256i alphaMask = _mm256_set1_epi64x(static_cast<long long>(0xffffull << 48));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* at = reinterpret_cast<__m256i*>(wide + i * 4);
        if (shortWay) {
            const __m256i low = _mm256_loadu_si256(at), high = _mm256_loadu_si256(at + 1);
            const __m256i opaque = _mm256_and_si256(_mm256_cmpeq_epi64(_mm256_and_si256(low, alphaMask), opaqueAlpha),
                                                    _mm256_cmpeq_epi64(_mm256_and_si256(high, alphaMask), opaqueAlpha));
            if (_mm256_movemask_epi8(opaque) == -1) {
                __m256i outLow = low, outHigh = high;
                opaqueEight(lattice, lowScale, outLow, outHigh);
                storePremultiplied(at, low, high, outLow, outHigh);
                continue;
            }
        }
        cubesEight(cubes, count, at);
    }
    applyCubesPortable(cubes, count, wide + i * 4, n - i);
}

// ---- AVX2 form for opaque pixels through a cube's cells (PackedCube::cells), in two passes. ----
//
// Runs of sixteen opaque pixels are taken up to eight at a time: the first pass works out, in planes of
// 16-bit lanes, each pixel's cell and the weights of all eight of its corners (those off the pixel's
// tetrahedron weigh nothing); the second reads each pixel's cell as two registers, weights every corner
// and adds them up. Weighing all eight corners costs two multiplies a pixel but no picking of corners,
// which AVX2 has no cheap way to do across a cell's two halves.
//
// A corner's weight, in 1/256 steps of a cell, from the fractions fr, fg and fb: corner 0 has 256 − the
// largest; a corner along one axis has that axis's fraction less the larger of the other two, along two
// axes the smaller of theirs less the third, where that is above 0; corner 7 has the smallest. Those
// above 0 are the weights of the tetrahedron cornersOf picks (where fractions are equal its corner
// between them has none), so the sums are its sums. The far face of the grid is taken as in the
// AVX-512 form.
struct HalfRunPlan {
    // Per pixel, in order: the weights of corners 0...3 and of 4...7 in 1/65536 steps (256 as 65535).
    alignas(32) std::uint64_t lowWeights[16];
    alignas(32) std::uint64_t highWeights[16];
    // Where each pixel's cell lies, in bytes: pixel m at cellSlot(m).
    alignas(32) std::uint32_t cellAt[16];
};

// Pixel m of a run lies in 16-bit lane 8 × ((m >> 1) & 1) + 2 × (m >> 2) + (m & 1) of the planes (see
// planesOfSixteen); the cell offsets made from them, eight to a register, in slot m with bits 1 and 2
// swapped.
constexpr int cellSlot(int m) { return (m & ~6) | (m & 2) << 1 | (m & 4) >> 1; }

// Planes of blue, green and red (16-bit lanes) of sixteen wide pixels, x[0...3] four each in order.
LUMIVANE_AVX2_INLINE void planesOfSixteen(const __m256i x[4], __m256i& blue, __m256i& green, __m256i& red) {
    // Within each 128-bit lane, the two pixels' channels side by side: blue, blue, green, green, ...
    const __m256i together = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                              10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i y[4] = {_mm256_shuffle_epi8(x[0], together), _mm256_shuffle_epi8(x[1], together),
                          _mm256_shuffle_epi8(x[2], together), _mm256_shuffle_epi8(x[3], together)};
    const __m256i bg01 = _mm256_unpacklo_epi32(y[0], y[1]), bg23 = _mm256_unpacklo_epi32(y[2], y[3]);
    const __m256i ra01 = _mm256_unpackhi_epi32(y[0], y[1]), ra23 = _mm256_unpackhi_epi32(y[2], y[3]);
    blue = _mm256_unpacklo_epi64(bg01, bg23);
    green = _mm256_unpackhi_epi64(bg01, bg23);
    red = _mm256_unpacklo_epi64(ra01, ra23);
}

template <int gridShift>
LUMIVANE_AVX2_INLINE __m256i placeOf(__m256i v, __m256i factor, int anyShift) {
    const __m256i p = _mm256_mulhi_epu16(v, factor);
    if constexpr (gridShift < 0) return _mm256_srl_epi16(p, _mm_cvtsi32_si128(anyShift));  // any other
    return gridShift > 0 ? _mm256_srli_epi16(p, gridShift) : p;
}

// Per pixel, four planes' words side by side (a's, b's, c's, d's), pixels in order, stored.
LUMIVANE_AVX2_INLINE void storeSideBySide(std::uint64_t* to, __m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i abLow = _mm256_unpacklo_epi16(a, b), abHigh = _mm256_unpackhi_epi16(a, b);
    const __m256i cdLow = _mm256_unpacklo_epi16(c, d), cdHigh = _mm256_unpackhi_epi16(c, d);
    __m256i* at = reinterpret_cast<__m256i*>(to);
    _mm256_store_si256(at, _mm256_unpacklo_epi32(abLow, cdLow));
    _mm256_store_si256(at + 1, _mm256_unpackhi_epi32(abLow, cdLow));
    _mm256_store_si256(at + 2, _mm256_unpacklo_epi32(abHigh, cdHigh));
    _mm256_store_si256(at + 3, _mm256_unpackhi_epi32(abHigh, cdHigh));
}

// The plan of sixteen opaque wide pixels (x[0...3], four each) through a cube with cells.
template <int gridShift>
LUMIVANE_AVX2_INLINE void planHalfRun(const PackedCube& cube, const __m256i x[4], HalfRunPlan& plan) {
    __m256i blue, green, red;
    planesOfSixteen(x, blue, green, red);
    const __m256i factor = _mm256_set1_epi16(static_cast<short>(cube.gridFactor));
    const __m256i pr = placeOf<gridShift>(red, factor, cube.gridShift);
    const __m256i pg = placeOf<gridShift>(green, factor, cube.gridShift);
    const __m256i pb = placeOf<gridShift>(blue, factor, cube.gridShift);
    // Fractions in 1/65536 steps.
    const __m256i fr = _mm256_slli_epi16(pr, 8), fg = _mm256_slli_epi16(pg, 8), fb = _mm256_slli_epi16(pb, 8);
    const __m256i maxRG = _mm256_max_epu16(fr, fg), maxRB = _mm256_max_epu16(fr, fb), maxGB = _mm256_max_epu16(fg, fb);
    const __m256i minRG = _mm256_min_epu16(fr, fg), minRB = _mm256_min_epu16(fr, fb), minGB = _mm256_min_epu16(fg, fb);
    // 256 − the largest as a 16-bit factor: 65536 − it, or 65535 for 256.
    const __m256i w0 = _mm256_xor_si256(_mm256_subs_epu16(_mm256_max_epu16(maxRG, fb), _mm256_set1_epi16(1)),
                                        _mm256_set1_epi16(-1));
    storeSideBySide(plan.lowWeights, w0, _mm256_subs_epu16(fr, maxGB), _mm256_subs_epu16(fg, maxRB),
                    _mm256_subs_epu16(minRG, fb));
    storeSideBySide(plan.highWeights, _mm256_subs_epu16(fb, maxRG), _mm256_subs_epu16(minRB, fg),
                    _mm256_subs_epu16(minGB, fr), _mm256_min_epu16(minRG, fb));
    // The cell's index is (blue << 2 shift) + (green << shift) + red; the last two add up to less than 15 bits.
    const int shift = __builtin_ctz(static_cast<unsigned>(cube.size));
    const __m128i byShift = _mm_cvtsi32_si128(shift);
    const __m256i lowPart =
        _mm256_add_epi16(_mm256_sll_epi16(_mm256_srli_epi16(pg, 8), byShift), _mm256_srli_epi16(pr, 8));
    const __m256i nodeBlue = _mm256_srli_epi16(pb, 8);
    const __m256i across = _mm256_set1_epi32(1 | 1 << (2 * shift + 16));
    __m256i* cellAt = reinterpret_cast<__m256i*>(plan.cellAt);
    _mm256_store_si256(cellAt, _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(lowPart, nodeBlue), across), 6));
    _mm256_store_si256(cellAt + 1,
                       _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(lowPart, nodeBlue), across), 6));
}

// Pixel m of a planned run through its cell: its eight corners' words ([0, blue, green, red], see
// PackedCube::cells) weighted, corners 0 + 1 in the low 128-bit lane and 2 + 3 in the high one (4...7
// added in), to be added up across the lanes.
LUMIVANE_AVX2_INLINE __m256i weightedCell(const char* cells, const HalfRunPlan& plan, int m, __m256i spread) {
    const char* cell = cells + plan.cellAt[cellSlot(m)];
    const __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i*>(cell));
    const __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i*>(cell + 32));
    const __m256i lowWeights = _mm256_shuffle_epi8(
        _mm256_set1_epi64x(static_cast<long long>(plan.lowWeights[m])), spread);
    const __m256i highWeights = _mm256_shuffle_epi8(
        _mm256_set1_epi64x(static_cast<long long>(plan.highWeights[m])), spread);
    return _mm256_add_epi16(_mm256_mulhi_epu16(low, lowWeights), _mm256_mulhi_epu16(high, highWeights));
}

// Four opaque pixels (4q...4q + 3 of a planned run) through the cells: their wide pixels.
LUMIVANE_AVX2_INLINE __m256i fourThroughCells(const char* cells, const HalfRunPlan& plan, int q, __m256i spread) {
    const __m256i s0 = weightedCell(cells, plan, 4 * q, spread), s1 = weightedCell(cells, plan, 4 * q + 1, spread);
    const __m256i s2 = weightedCell(cells, plan, 4 * q + 2, spread), s3 = weightedCell(cells, plan, 4 * q + 3, spread);
    // Each pixel's four words added up: [0, 1 | 0, 1] and [2, 3 | 2, 3], then the lanes.
    const __m256i t01 = _mm256_add_epi16(_mm256_unpacklo_epi64(s0, s1), _mm256_unpackhi_epi64(s0, s1));
    const __m256i t23 = _mm256_add_epi16(_mm256_unpacklo_epi64(s2, s3), _mm256_unpackhi_epi64(s2, s3));
    const __m256i sum = _mm256_add_epi16(_mm256_blend_epi32(t01, t23, 0xf0), _mm256_permute2x128_si256(t01, t23, 0x21));
    // Moved down a lane and premultiplied again by the alpha of 255 levels, alpha kept.
    const __m256i opaque = _mm256_set1_epi64x(static_cast<long long>(0xff00ull << 48));
    return _mm256_or_si256(_mm256_mulhi_epu16(_mm256_srli_epi64(sum, 16), _mm256_set1_epi16(static_cast<short>(0xff00))),
                           opaque);
}

template <int gridShift>
LUMIVANE_AVX2 void opaqueRunsCells(const PackedCube* const* cubes, std::uint16_t* wide, int n) {
    const PackedCube& only = *cubes[0];
    const char* cells = reinterpret_cast<const char*>(only.cells.data());
    const __m256i opaque = _mm256_set1_epi64x(static_cast<long long>(0xff00ull << 48));
    const __m256i alphaMask = _mm256_set1_epi64x(static_cast<long long>(0xffffull << 48));
    // Weight word 0 in the four words of the low lane's first corner, 1 in its second's, 2 and 3 in the
    // high lane's.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4, 5, 4, 5, 6, 7,
                                            6, 7, 6, 7, 6, 7);
    constexpr int most = 8;
    HalfRunPlan plans[most];
    for (int i = 0; i + 16 <= n;) {
        const int runs = std::min(most, (n - i) / 16);
        unsigned planned = 0;
        for (int r = 0; r < runs; ++r) {
            const __m256i* at = reinterpret_cast<const __m256i*>(wide + (i + 16 * r) * 4);
            const __m256i x[4] = {_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1), _mm256_loadu_si256(at + 2),
                                  _mm256_loadu_si256(at + 3)};
            // Every alpha 255 levels: the alphas' common bits and all their bits are those of 0xff00.
            const __m256i all = _mm256_and_si256(_mm256_and_si256(x[0], x[1]), _mm256_and_si256(x[2], x[3]));
            const __m256i any = _mm256_or_si256(_mm256_or_si256(x[0], x[1]), _mm256_or_si256(x[2], x[3]));
            const __m256i off = _mm256_or_si256(_mm256_xor_si256(all, opaque), _mm256_xor_si256(any, opaque));
            if (!_mm256_testz_si256(off, alphaMask)) continue;
            planHalfRun<gridShift>(only, x, plans[r]);
            planned |= 1u << r;
        }
        for (int r = 0; r < runs; ++r) {
            std::uint16_t* run = wide + (i + 16 * r) * 4;
            if (!(planned >> r & 1)) {
                applyCubesVector(cubes, 1, run, 16);
                continue;
            }
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(run + 16 * q), fourThroughCells(cells, plans[r], q, spread));
        }
        i += 16 * runs;
    }
}

LUMIVANE_AVX2 void applyCubesCells(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n) {
    const PackedCube& only = *cubes[0];
    if (count != 1 || only.cells.empty()) {
        applyCubesVector(cubes, count, wide, n);
        return;
    }
    // The shift as an immediate.
    switch (only.gridShift) {
        case 0: opaqueRunsCells<0>(cubes, wide, n); break;
        case 1: opaqueRunsCells<1>(cubes, wide, n); break;
        case 2: opaqueRunsCells<2>(cubes, wide, n); break;
        case 3: opaqueRunsCells<3>(cubes, wide, n); break;
        default: opaqueRunsCells<-1>(cubes, wide, n); break;
    }
    const int done = n / 16 * 16;
    applyCubesVector(cubes, count, wide + done * 4, n - done);
}

// ---- AVX-512 forms: opaque pixels through a cube's cells (PackedCube::cells), in two passes. ----

#define LUMIVANE_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))
#define LUMIVANE_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), always_inline)) inline

// Runs of thirty-two opaque pixels are taken up to eight at a time, in two passes, so that the processor
// overlaps the work of several runs instead of waiting on each run's chain of steps. The first pass works
// out, in planes of 16-bit lanes, each pixel's cell and the corners and weights of the tetrahedron around
// it (a plan); the second reads the cells, weights their corners and adds them up, a pair of neighbouring
// pixels at a time.
//
// Within a cell the corners are numbered red 1, green 2, blue 4; a tetrahedron runs from corner 0 along
// the axis of the largest fraction (its first corner), then of the middle one (its second corner), to
// corner 7. Where fractions are equal, either way gives the same colour: the corner between them has no
// weight. A place on the far face of the grid is taken as the last node with no fraction, in the cell
// past it (its corners beyond the face have no weight), which gives what the kernels' nearer cell with a
// whole fraction gives.
struct RunPlan {
    // Per eight pixels (g) and pair in them (j: pixels 8g + 2j and 8g + 2j + 1), both pixels' words: the
    // weights of corners 0 to 3 of the tetrahedron in 1/65536 steps. The weights of corners 1 and 2 are
    // whole multiples of 256, so their low bytes hold those corners' numbers instead (see planRun).
    alignas(64) std::uint16_t weights[4][4][8];
    // Where each pixel's cell lies, in bytes, the two of a pair side by side (see pairAt).
    alignas(64) std::uint32_t cellAt[32];
};

// The place of pair j of eight pixels g in RunPlan::cellAt.
constexpr int pairAt(int g, int j) { return (g >> 1) * 16 + 4 * j + 2 * (g & 1); }

// Planes of blue, green and red (16-bit lanes) of thirty-two wide pixels, x[0...3] eight each in order:
// pixel m in lane 8 × ((m & 7) >> 1) + 2 × (m >> 3) + (m & 1), so that lanes 2q and 2q + 1 hold
// neighbours.
LUMIVANE_AVX512_INLINE void planesOfWide(const __m512i x[4], __m512i& blue, __m512i& green, __m512i& red) {
    // Within each 128-bit lane, the two pixels' channels side by side: blue, blue, green, green, ...
    const __m512i together =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    const __m512i y[4] = {_mm512_shuffle_epi8(x[0], together), _mm512_shuffle_epi8(x[1], together),
                          _mm512_shuffle_epi8(x[2], together), _mm512_shuffle_epi8(x[3], together)};
    const __m512i bg01 = _mm512_unpacklo_epi32(y[0], y[1]), bg23 = _mm512_unpacklo_epi32(y[2], y[3]);
    const __m512i ra01 = _mm512_unpackhi_epi32(y[0], y[1]), ra23 = _mm512_unpackhi_epi32(y[2], y[3]);
    blue = _mm512_unpacklo_epi64(bg01, bg23);
    green = _mm512_unpackhi_epi64(bg01, bg23);
    red = _mm512_unpacklo_epi64(ra01, ra23);
}

// A wide channel's place on the grid (as opaqueGrid finds it), in 1/256 steps of a node.
template <int gridShift>
LUMIVANE_AVX512_INLINE __m512i placeOf(__m512i v, __m512i factor, int anyShift) {
    const __m512i p = _mm512_mulhi_epu16(v, factor);
    if constexpr (gridShift < 0) return _mm512_srli_epi16(p, anyShift);  // any other
    return gridShift > 0 ? _mm512_srli_epi16(p, gridShift) : p;
}

// Corner k's number in even 16-bit lanes, k + 8 in odd ones.
LUMIVANE_AVX512_INLINE __m512i corner(int k) { return _mm512_set1_epi32(k | (k + 8) << 16); }

// The plan of thirty-two opaque wide pixels (x[0...3], eight each) through a cube with cells.
template <int gridShift>
LUMIVANE_AVX512_INLINE void planRun(const PackedCube& cube, const __m512i x[4], RunPlan& plan) {
    __m512i blue, green, red;
    planesOfWide(x, blue, green, red);
    const __m512i factor = _mm512_set1_epi16(static_cast<short>(cube.gridFactor));
    const __m512i pr = placeOf<gridShift>(red, factor, cube.gridShift);
    const __m512i pg = placeOf<gridShift>(green, factor, cube.gridShift);
    const __m512i pb = placeOf<gridShift>(blue, factor, cube.gridShift);
    // Fractions in 1/65536 steps, and the three in order.
    const __m512i fr = _mm512_slli_epi16(pr, 8), fg = _mm512_slli_epi16(pg, 8), fb = _mm512_slli_epi16(pb, 8);
    const __m512i lowRG = _mm512_min_epu16(fr, fg), highRG = _mm512_max_epu16(fr, fg);
    const __m512i hi = _mm512_max_epu16(highRG, fb), between = _mm512_min_epu16(highRG, fb);
    const __m512i mid = _mm512_max_epu16(lowRG, between), lo = _mm512_min_epu16(lowRG, between);
    // The tetrahedron's first and second corners, those of the second pixel of each pair (odd lanes)
    // counted from 8 (its cell being the second of the pair's two).
    const __mmask32 rg = _mm512_cmpge_epu16_mask(fr, fg), gb = _mm512_cmpge_epu16_mask(fg, fb),
                    rb = _mm512_cmpge_epu16_mask(fr, fb);
    const __m512i first = _mm512_mask_blend_epi16(rg, _mm512_mask_blend_epi16(gb, corner(4), corner(2)),
                                                  _mm512_mask_blend_epi16(rb, corner(4), corner(1)));
    const __m512i second = _mm512_mask_blend_epi16(static_cast<__mmask32>(rg & ~gb),
                                                   _mm512_mask_blend_epi16(rb, corner(6), corner(3)), corner(5));
    // Weights: 256 − hi, hi − mid, mid − lo and lo in 1/256 steps of a cell, as 16-bit factors (256 as
    // 65535).
    const __m512i w0 = _mm512_xor_si512(_mm512_subs_epu16(hi, _mm512_set1_epi16(1)), _mm512_set1_epi16(-1));
    const __m512i w1 = _mm512_or_si512(_mm512_sub_epi16(hi, mid), first);
    const __m512i w2 = _mm512_or_si512(_mm512_sub_epi16(mid, lo), second);
    const __m512i w3 = lo;
    const __m512i w01lo = _mm512_unpacklo_epi16(w0, w1), w01hi = _mm512_unpackhi_epi16(w0, w1);
    const __m512i w23lo = _mm512_unpacklo_epi16(w2, w3), w23hi = _mm512_unpackhi_epi16(w2, w3);
    _mm512_store_si512(plan.weights[0], _mm512_unpacklo_epi32(w01lo, w23lo));
    _mm512_store_si512(plan.weights[1], _mm512_unpackhi_epi32(w01lo, w23lo));
    _mm512_store_si512(plan.weights[2], _mm512_unpacklo_epi32(w01hi, w23hi));
    _mm512_store_si512(plan.weights[3], _mm512_unpackhi_epi32(w01hi, w23hi));
    // The cell's index is (blue << 2 shift) + (green << shift) + red; the last two add up to less than 16 bits.
    const int shift = __builtin_ctz(static_cast<unsigned>(cube.size));
    const __m512i lowPart = _mm512_add_epi16(_mm512_slli_epi16(_mm512_srli_epi16(pg, 8), shift), _mm512_srli_epi16(pr, 8));
    const __m512i nodeBlue = _mm512_srli_epi16(pb, 8);
    const __m512i across = _mm512_set1_epi32(1 | 1 << (2 * shift + 16));
    _mm512_store_si512(plan.cellAt, _mm512_slli_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(lowPart, nodeBlue), across), 6));
    _mm512_store_si512(plan.cellAt + 16,
                       _mm512_slli_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(lowPart, nodeBlue), across), 6));
}

// Per 128-bit lane k: from a pair's sixteen bytes of plan (pixel a's four weight words, then b's), the
// words of its pixels' k-th corners (a's in the lane's low qword, b's in its high one): the corner's
// number in the pair's two cells (b's counted from 8) in word 0, its weight in words 1 to 3. Bytes
// marked −1 are not taken from the plan but from cornerBytes (the numbers of corners 0 and 7, and
// zeros).
alignas(64) constexpr std::int8_t spreadPlan[64] = {
    -1, -1, 0,  1,  0,  1,  0,  1,  -1, -1, 8,  9,  8,  9,  8,  9,   //
    2,  -1, -1, 3,  -1, 3,  -1, 3,  10, -1, -1, 11, -1, 11, -1, 11,  //
    4,  -1, -1, 5,  -1, 5,  -1, 5,  12, -1, -1, 13, -1, 13, -1, 13,  //
    -1, -1, -1, 7,  -1, 7,  -1, 7,  -1, -1, -1, 15, -1, 15, -1, 15};
alignas(64) constexpr std::int8_t cornerBytes[64] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0,  //
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                     7, 0, 0, 0, 0, 0, 0, 0, 15};

constexpr __mmask64 fromPlan() {
    __mmask64 m = 0;
    for (int i = 0; i < 64; ++i)
        if (spreadPlan[i] >= 0) m |= __mmask64{1} << i;
    return m;
}

// Eight opaque pixels (8g...8g + 7 of a run) through the cells, as the run's plan has them: their wide
// pixels. Each pair's two cells are read whole, their words ([0, blue, green, red], see PackedCube::cells)
// picked and weighted in one register (lane k: a's and b's k-th corners); the four pairs' registers then
// add up to the eight pixels in order.
LUMIVANE_AVX512_INLINE __m512i eightThroughCells(const char* cells, const RunPlan& plan, int g, __m512i spread,
                                                  __m512i corners) {
    __m512i pair[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        const __m512i a = _mm512_load_si512(cells + plan.cellAt[pairAt(g, j)]);
        const __m512i b = _mm512_load_si512(cells + plan.cellAt[pairAt(g, j) + 1]);
        const __m512i words = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(plan.weights[g][j])));
        const __m512i pick = _mm512_mask_shuffle_epi8(corners, fromPlan(), words, spread);
        pair[j] = _mm512_mulhi_epu16(_mm512_permutex2var_epi64(a, pick, b), pick);
    }
    // Lanes of pairs 0 and 1 (and of 2 and 3): each pair's corners 0 + 1 and 2 + 3, the pairs' lanes
    // alternating; then the two sums of each pair into its lane.
    const __m512i swap = _mm512_set_epi64(13, 12, 7, 6, 9, 8, 3, 2);
    const __m512i p01 = _mm512_add_epi16(_mm512_mask_blend_epi64(0xcc, pair[0], pair[1]),
                                         _mm512_permutex2var_epi64(pair[0], swap, pair[1]));
    const __m512i p23 = _mm512_add_epi16(_mm512_mask_blend_epi64(0xcc, pair[2], pair[3]),
                                         _mm512_permutex2var_epi64(pair[2], swap, pair[3]));
    const __m512i sum = _mm512_add_epi16(_mm512_mask_blend_epi64(0xf0, p01, p23),
                                         _mm512_shuffle_i64x2(p01, p23, _MM_SHUFFLE(1, 0, 3, 2)));
    // Premultiplied again by the alpha of 255 levels, alpha kept.
    const __m512i opaque = _mm512_set1_epi16(static_cast<short>(0xff00));
    return _mm512_mask_blend_epi16(0x88888888u, _mm512_mulhi_epu16(_mm512_srli_epi64(sum, 16), opaque), opaque);
}

template <int gridShift>
LUMIVANE_AVX512 void opaqueRunsWide(const PackedCube* const* cubes, std::uint16_t* wide, int n) {
    const PackedCube& only = *cubes[0];
    const char* cells = reinterpret_cast<const char*>(only.cells.data());
    const __m512i opaque = _mm512_set1_epi16(static_cast<short>(0xff00));
    const __m512i spread = _mm512_load_si512(spreadPlan);
    const __m512i corners = _mm512_load_si512(cornerBytes);
    constexpr __mmask32 alphaWords = 0x88888888u;
    constexpr int most = 8;
    RunPlan plans[most];
    for (int i = 0; i + 32 <= n;) {
        const int runs = std::min(most, (n - i) / 32);
        unsigned planned = 0;
        for (int r = 0; r < runs; ++r) {
            const __m512i* at = reinterpret_cast<const __m512i*>(wide + (i + 32 * r) * 4);
            const __m512i x[4] = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 1), _mm512_loadu_si512(at + 2),
                                  _mm512_loadu_si512(at + 3)};
            // Every alpha 255 levels: the alphas' common bits and all their bits are those of 0xff00.
            const __m512i all = _mm512_ternarylogic_epi64(_mm512_and_si512(x[0], x[1]), x[2], x[3], 0x80);
            const __m512i any = _mm512_ternarylogic_epi64(_mm512_or_si512(x[0], x[1]), x[2], x[3], 0xfe);
            if (_mm512_mask_test_epi16_mask(alphaWords, _mm512_ternarylogic_epi64(all, any, opaque, 0x7e), _mm512_set1_epi16(-1)))
                continue;
            planRun<gridShift>(only, x, plans[r]);
            planned |= 1u << r;
        }
        for (int r = 0; r < runs; ++r) {
            std::uint16_t* run = wide + (i + 32 * r) * 4;
            if (!(planned >> r & 1)) {
                applyCubesVector(cubes, 1, run, 32);
                continue;
            }
#pragma GCC unroll 4
            for (int g = 0; g < 4; ++g)
                _mm512_storeu_si512(run + 32 * g, eightThroughCells(cells, plans[r], g, spread, corners));
        }
        i += 32 * runs;
    }
}

LUMIVANE_AVX512 void applyCubesWide(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n) {
    const PackedCube& only = *cubes[0];
    if (count != 1 || only.cells.empty()) {
        applyCubesVector(cubes, count, wide, n);
        return;
    }
    // The shift as an immediate (a shift by a register's count takes the shuffle port too).
    switch (only.gridShift) {
        case 0: opaqueRunsWide<0>(cubes, wide, n); break;
        case 1: opaqueRunsWide<1>(cubes, wide, n); break;
        case 2: opaqueRunsWide<2>(cubes, wide, n); break;
        case 3: opaqueRunsWide<3>(cubes, wide, n); break;
        default: opaqueRunsWide<-1>(cubes, wide, n); break;
    }
    const int done = n / 32 * 32;
    applyCubesVector(cubes, count, wide + done * 4, n - done);
}


LUMIVANE_AVX2_INLINE __m256i bytesOf(__m256i v) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(65280))),
                                              _mm256_set1_epi16(128)),
                             8);
}

LUMIVANE_AVX2 void toBGRAVector(const PackedCube& cube, const float* r, const float* g, const float* b,
                                std::uint8_t* bgra, int n) {
    // Alpha lanes (3 and 7 of each half) as 255.
    const __m256i opaque = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 bgr[3] = {_mm256_loadu_ps(b + i), _mm256_loadu_ps(g + i), _mm256_loadu_ps(r + i)};
        __m256i low, high;
        cubeEight(cube, bgr, low, high);
        const __m256i packed = _mm256_packus_epi16(_mm256_or_si256(bytesOf(low), opaque), _mm256_or_si256(bytesOf(high), opaque));
        // Quarters: pixels 0-1, 4-5, 2-3, 6-7.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + i * 4), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    toBGRAPortable(cube, r + i, g + i, b + i, bgra + i * 4, n - i);
}

}  // namespace

void applyCubes(const PackedCube* const* cubes, int count, std::uint16_t* pixels, int n) {
    if (count <= 0 || n <= 0) return;
    if (!vector()) {
        applyCubesPortable(cubes, count, pixels, n);
        return;
    }
    const bool wide = KernelChoice::wide();
    const auto apply = [&](std::uint16_t* at, int length) {
        wide ? applyCubesWide(cubes, count, at, length) : applyCubesCells(cubes, count, at, length);
    };
    // The vector forms take whole runs; the last pixels of a row (a span's end, the edge of a layer above)
    // would go one by one. They go as a whole run instead, made up with copies of the last pixel: each
    // pixel comes out the same whatever its neighbours.
    const int run = wide ? 32 : 16;
    const int whole = n / run * run;
    if (whole > 0) apply(pixels, whole);
    if (whole == n) return;
    alignas(64) std::uint16_t tail[32 * 4];
    const int rest = n - whole;
    std::memcpy(tail, pixels + static_cast<std::ptrdiff_t>(whole) * 4, static_cast<std::size_t>(rest) * 8);
    for (int i = rest; i < run; ++i) std::memcpy(tail + i * 4, tail + (rest - 1) * 4, 8);
    apply(tail, run);
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(whole) * 4, tail, static_cast<std::size_t>(rest) * 8);
}

void toBGRA(const PackedCube& cube, const float* r, const float* g, const float* b, std::uint8_t* bgra, int n) {
    vector() ? toBGRAVector(cube, r, g, b, bgra, n) : toBGRAPortable(cube, r, g, b, bgra, n);
}

}  // namespace lumivane::CubeKernels
