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

// ---- AVX-512 forms: thirty-two opaque pixels at a time through a cube's cells (PackedCube::cells). ----

#define LUMIVANE_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))
#define LUMIVANE_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), always_inline)) inline

// A run's places on the grid, fractions, weights and corners are worked out in planes of 16-bit lanes,
// thirty-two pixels a register (in the order planesOfWide leaves them). What each pixel's cell is read
// with then goes into 32-bit lanes, sixteen pixels a register (pixels 0...15 of the run in one, 16...31 in
// the other), pixel m of a sixteen in lane laneOf(m), as unpacking a plane leaves them.
constexpr int laneOf(int m) { return 4 * ((m & 7) >> 1) + 2 * (m >> 3) + (m & 1); }
// The lane of pixel m (0...31) in a plane.
constexpr int planeOf(int m) { return 8 * ((m & 7) >> 1) + 2 * (m >> 3) + (m & 1); }

// Pixels are taken in pairs (a, b): both cells' eight entries are read whole, each pixel's four corners
// picked out of them into one register (a's in its lower half, b's in its upper one) and weighted. The
// pairs of eight pixels are (0, 2), (1, 3), (4, 6), (5, 7), so that adding up the corners of four pairs
// leaves the eight pixels in order (see sumOfCorners).
constexpr int pairA(int pair) { return (pair >> 2) * 8 + (pair & 1) + (pair & 2) * 2; }
constexpr int pairB(int pair) { return pairA(pair) + 2; }

// A pixel's own two corners (the one past its largest fraction, the one short of its smallest) tell its
// tetrahedron; their numbers' sum (4...10) tells them apart.
constexpr int ownCorners[11][2] = {{}, {}, {}, {}, {1, 3}, {2, 3}, {1, 5}, {}, {2, 6}, {4, 5}, {4, 6}};

struct PairTables {
    // Per pair's sums of own corners (a's × 11 + b's): the cells' qwords to take (vpermt2q), a's (the cell's
    // first corner, the pixel's two own, the cell's last) from the first register, b's from the second.
    alignas(64) std::int64_t picks[121][8];
    // Per pair, the pair's two pixels' lanes (laneOf) one after the other.
    std::int32_t pairLanes[16];
    // Per pixel of a pair in a run of thirty-two (a's of the sixteen pairs, then their b's), its lane in a
    // plane.
    std::int16_t pairPlanes[32];
    // Per pair, dwords to take (vpermt2d): each corner's weight into both dwords of its qword (from the
    // weights of the pair's eight pixels, see eightWeights).
    std::int32_t weights[8][16];
    // Per eight pixels of a sixteen, the lanes of their weights in two registers of weights.
    std::int32_t eight[2][16];
};

constexpr PairTables pairTables() {
    PairTables t{};
    for (int p = 0; p < 8; ++p) {
        const int pixel[2] = {pairA(p), pairB(p)};
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 4; ++k)
                t.weights[p][(side * 4 + k) * 2] = t.weights[p][(side * 4 + k) * 2 + 1] =
                    (k & 1) * 8 + (k & 2) * 8 + (pixel[side] & 7);
        }
    }
    for (int a = 0; a < 11; ++a)
        for (int b = 0; b < 11; ++b)
            for (int side = 0; side < 2; ++side) {
                const int sum = side == 0 ? a : b;
                const std::int64_t own[4] = {0, ownCorners[sum][0], ownCorners[sum][1], 7};
                for (int k = 0; k < 4; ++k) t.picks[a * 11 + b][side * 4 + k] = side * 8 + own[k];
            }
    for (int p = 0; p < 8; ++p) {
        t.pairLanes[2 * p] = laneOf(pairA(p));
        t.pairLanes[2 * p + 1] = laneOf(pairB(p));
        for (int half = 0; half < 2; ++half) {
            t.pairPlanes[half * 8 + p] = static_cast<std::int16_t>(planeOf(16 * half + pairA(p)));
            t.pairPlanes[16 + half * 8 + p] = static_cast<std::int16_t>(planeOf(16 * half + pairB(p)));
        }
    }
    for (int e = 0; e < 2; ++e)
        for (int j = 0; j < 8; ++j) {
            t.eight[e][j] = laneOf(8 * e + j);
            t.eight[e][8 + j] = 16 + laneOf(8 * e + j);
        }
    return t;
}

constexpr PairTables tables = pairTables();

// Of the weights of sixteen pixels, each in both halves of its dword, those of eight (0...7 or 8...15):
// corners 0 and 1 (w01), or 2 and 3 (w23), each the eight pixels' in turn.
LUMIVANE_AVX512_INLINE void eightWeights(int eight, const __m512i w[4], __m512i& w01, __m512i& w23) {
    const __m512i take = _mm512_loadu_si512(tables.eight[eight]);
    w01 = _mm512_permutex2var_epi32(w[0], take, w[1]);
    w23 = _mm512_permutex2var_epi32(w[2], take, w[3]);
}

// The four weighted corners of pixels a and b of a pair (a's in qwords 0...3, b's in 4...7); cells: where
// each pixel's cell lies, in bytes (a's in the low half, b's in the high one); pick: the pair's offset in
// the tables of picks.
LUMIVANE_AVX512_INLINE __m512i weightedPair(const PackedCube::Cell* cells, std::uint64_t places, std::uint16_t pick,
                                            int pair, __m512i w01, __m512i w23) {
    const char* at = reinterpret_cast<const char*>(cells);
    const __m512i cellA = _mm512_load_si512(at + static_cast<std::uint32_t>(places));
    const __m512i cellB = _mm512_load_si512(at + (places >> 32));
    const __m512i take = _mm512_load_si512(reinterpret_cast<const char*>(tables.picks) + pick);
    const __m512i weights = _mm512_permutex2var_epi32(w01, _mm512_loadu_si512(tables.weights[pair]), w23);
    return _mm512_mulhi_epu16(_mm512_permutex2var_epi64(cellA, take, cellB), weights);
}

// Eight pixels from the weighted corners of their four pairs (p0...p3 as pairA/pairB order them).
LUMIVANE_AVX512_INLINE __m512i sumOfCorners(__m512i p0, __m512i p1, __m512i p2, __m512i p3) {
    const __m512i u01 = _mm512_add_epi16(_mm512_unpacklo_epi64(p0, p1), _mm512_unpackhi_epi64(p0, p1));
    const __m512i u23 = _mm512_add_epi16(_mm512_unpacklo_epi64(p2, p3), _mm512_unpackhi_epi64(p2, p3));
    return _mm512_add_epi16(_mm512_shuffle_i64x2(u01, u23, _MM_SHUFFLE(2, 0, 2, 0)),
                            _mm512_shuffle_i64x2(u01, u23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Planes of blue, green and red (16-bit lanes) of thirty-two wide pixels, x[0...3] eight each in order:
// pixel m in lane planeOf(m).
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

LUMIVANE_AVX512_INLINE __m512i weight16Wide(__m512i w) {
    return _mm512_sub_epi16(_mm512_slli_epi16(w, 8), _mm512_srli_epi16(w, 8));  // 256 wraps to 65535
}

// Of two planes (16-bit lanes, thirty-two pixels), the lanes of pixels 0...15 (half 0) or 16...31 (half 1)
// of the run, a's in the low word of each dword and b's in the high one: pixel m of the sixteen in dword
// laneOf(m).
LUMIVANE_AVX512_INLINE __m512i halfOf(int half, __m512i a, __m512i b) {
    return half == 0 ? _mm512_unpacklo_epi16(a, b) : _mm512_unpackhi_epi16(a, b);
}

// Thirty-two opaque wide pixels (x[0...3], eight each) through a cube with cells: what opaqueEight gives
// for each eight.
LUMIVANE_AVX512_INLINE void opaqueThirtyTwo(const PackedCube& cube, __m512i x[4]) {
    __m512i blue, green, red;
    planesOfWide(x, blue, green, red);
    // Places on the grid (as opaqueGrid finds them), nodes and fractions.
    const __m512i factor = _mm512_set1_epi16(static_cast<short>(cube.gridFactor));
    const __m512i lastCell = _mm512_set1_epi16(static_cast<short>(cube.size - 2));
    const int gridShift = cube.gridShift;
    const __m512i pr = _mm512_srli_epi16(_mm512_mulhi_epu16(red, factor), gridShift);
    const __m512i pg = _mm512_srli_epi16(_mm512_mulhi_epu16(green, factor), gridShift);
    const __m512i pb = _mm512_srli_epi16(_mm512_mulhi_epu16(blue, factor), gridShift);
    const __m512i cr = _mm512_min_epu16(_mm512_srli_epi16(pr, 8), lastCell);
    const __m512i cg = _mm512_min_epu16(_mm512_srli_epi16(pg, 8), lastCell);
    const __m512i cb = _mm512_min_epu16(_mm512_srli_epi16(pb, 8), lastCell);
    const __m512i fr = _mm512_sub_epi16(pr, _mm512_slli_epi16(cr, 8));
    const __m512i fg = _mm512_sub_epi16(pg, _mm512_slli_epi16(cg, 8));
    const __m512i fb = _mm512_sub_epi16(pb, _mm512_slli_epi16(cb, 8));
    const __m512i hi = _mm512_max_epu16(fr, _mm512_max_epu16(fg, fb));
    const __m512i lo = _mm512_min_epu16(fr, _mm512_min_epu16(fg, fb));
    const __m512i mid = _mm512_sub_epi16(_mm512_sub_epi16(_mm512_add_epi16(fr, _mm512_add_epi16(fg, fb)), hi), lo);
    // The corner past the largest fraction and the one short of the smallest, numbered as in a cell (ties
    // broken as cornersOf breaks them).
    const __m512i r1 = _mm512_set1_epi16(1), g2 = _mm512_set1_epi16(2), b4 = _mm512_set1_epi16(4);
    const __m512i first = _mm512_mask_blend_epi16(
        _mm512_cmpge_epu16_mask(fr, fg), _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(fg, fb), b4, g2),
        _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(fr, fb), b4, r1));
    const __m512i last = _mm512_mask_blend_epi16(
        _mm512_cmpge_epu16_mask(fg, fr), _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(fb, fg), b4, g2),
        _mm512_mask_blend_epi16(_mm512_cmpge_epu16_mask(fb, fr), b4, r1));
    // Each pair's offset in the tables of picks, from the sums of its pixels' own corners (first, and
    // 7 − last).
    alignas(32) std::uint16_t picks[16];
    {
        const __m512i sums = _mm512_permutexvar_epi16(_mm512_loadu_si512(tables.pairPlanes),
                                                      _mm512_add_epi16(first, _mm512_xor_si512(last, _mm512_set1_epi16(7))));
        const __m256i a = _mm512_castsi512_si256(sums), b = _mm512_extracti64x4_epi64(sums, 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(picks),
                           _mm256_slli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_set1_epi16(11)), b), 6));
    }
    const __m512i full = _mm512_set1_epi16(256);
    const __m512i w[4] = {weight16Wide(_mm512_sub_epi16(full, hi)), weight16Wide(_mm512_sub_epi16(hi, mid)),
                          weight16Wide(_mm512_sub_epi16(mid, lo)), weight16Wide(lo)};
    // A node's index is (cb << 2 shift) + (cg << shift) + cr; the last two add up to less than 16 bits.
    const int shift = __builtin_ctz(static_cast<unsigned>(cube.size));
    const __m512i lowPart = _mm512_add_epi16(_mm512_slli_epi16(cg, shift), cr);
    const __m512i zero = _mm512_setzero_si512();
    const PackedCube::Cell* cells = cube.cells.data();
    const __m512i opaque = _mm512_set1_epi16(static_cast<short>(0xff00));
    constexpr __mmask32 alphaWords = 0x88888888u;
#pragma GCC unroll 2
    for (int half = 0; half < 2; ++half) {
        alignas(64) std::uint64_t places[8];
        // Where each pixel's cell lies, in bytes, pair by pair.
        _mm512_store_si512(places, _mm512_permutexvar_epi32(
                                       _mm512_loadu_si512(tables.pairLanes),
                                       _mm512_slli_epi32(_mm512_add_epi32(halfOf(half, lowPart, zero),
                                                                          _mm512_slli_epi32(halfOf(half, cb, zero), 2 * shift)),
                                                         6)));
        // Read back from memory, both of a pair's places with one load (loads, not the arithmetic, are
        // what this loop waits on most), not moved out of the register lane by lane.
        asm volatile("" ::: "memory");
        const __m512i weights[4] = {halfOf(half, w[0], w[0]), halfOf(half, w[1], w[1]), halfOf(half, w[2], w[2]),
                                    halfOf(half, w[3], w[3])};
        __m512i w01, w23;
        eightWeights(0, weights, w01, w23);
        const __m512i outLow = sumOfCorners(weightedPair(cells, places[0], picks[half * 8 + 0], 0, w01, w23),
                                            weightedPair(cells, places[1], picks[half * 8 + 1], 1, w01, w23),
                                            weightedPair(cells, places[2], picks[half * 8 + 2], 2, w01, w23),
                                            weightedPair(cells, places[3], picks[half * 8 + 3], 3, w01, w23));
        eightWeights(1, weights, w01, w23);
        const __m512i outHigh = sumOfCorners(weightedPair(cells, places[4], picks[half * 8 + 4], 4, w01, w23),
                                             weightedPair(cells, places[5], picks[half * 8 + 5], 5, w01, w23),
                                             weightedPair(cells, places[6], picks[half * 8 + 6], 6, w01, w23),
                                             weightedPair(cells, places[7], picks[half * 8 + 7], 7, w01, w23));
        // Premultiplied again by the alpha of 255 levels, alpha kept.
        x[2 * half] = _mm512_mask_blend_epi16(alphaWords, _mm512_mulhi_epu16(outLow, opaque), x[2 * half]);
        x[2 * half + 1] = _mm512_mask_blend_epi16(alphaWords, _mm512_mulhi_epu16(outHigh, opaque), x[2 * half + 1]);
    }
}

LUMIVANE_AVX512 void applyCubesWide(const PackedCube* const* cubes, int count, std::uint16_t* wide, int n) {
    const PackedCube& only = *cubes[0];
    if (count != 1 || only.cells.empty()) {
        applyCubesVector(cubes, count, wide, n);
        return;
    }
    const __m512i opaque = _mm512_set1_epi16(static_cast<short>(0xff00));
    constexpr __mmask32 alphaWords = 0x88888888u;
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m512i* at = reinterpret_cast<__m512i*>(wide + i * 4);
        __m512i x[4] = {_mm512_loadu_si512(at), _mm512_loadu_si512(at + 1), _mm512_loadu_si512(at + 2),
                        _mm512_loadu_si512(at + 3)};
        if (_mm512_mask_cmpneq_epu16_mask(alphaWords, x[0], opaque) | _mm512_mask_cmpneq_epu16_mask(alphaWords, x[1], opaque) |
            _mm512_mask_cmpneq_epu16_mask(alphaWords, x[2], opaque) | _mm512_mask_cmpneq_epu16_mask(alphaWords, x[3], opaque)) {
            applyCubesVector(cubes, count, wide + i * 4, 32);
            continue;
        }
        opaqueThirtyTwo(only, x);
        _mm512_storeu_si512(at, x[0]);
        _mm512_storeu_si512(at + 1, x[1]);
        _mm512_storeu_si512(at + 2, x[2]);
        _mm512_storeu_si512(at + 3, x[3]);
    }
    applyCubesVector(cubes, count, wide + i * 4, n - i);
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
    if (count <= 0) return;
    if (KernelChoice::wide())
        applyCubesWide(cubes, count, pixels, n);
    else if (vector())
        applyCubesVector(cubes, count, pixels, n);
    else
        applyCubesPortable(cubes, count, pixels, n);
}

void toBGRA(const PackedCube& cube, const float* r, const float* g, const float* b, std::uint8_t* bgra, int n) {
    vector() ? toBGRAVector(cube, r, g, b, bgra, n) : toBGRAPortable(cube, r, g, b, bgra, n);
}

}  // namespace lumivane::CubeKernels
