#include "render/RowKernels.h"

// GCC 12's AVX-512 headers start some intrinsics from an undefined register and then warn that it may be
// used uninitialised when they are inlined (a fault of the headers, mended in GCC 13).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/color/KernelChoice.h"

namespace lumivane::RowKernels {

namespace {

using KernelChoice::vector;

// ---- Portable forms: one pixel at a time, the arithmetic every form follows. ----

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));   // four pixels
using Words16 = std::uint16_t __attribute__((vector_size(32)));  // four pixels, a channel in 16 bits

constexpr std::uint64_t alphaBits = 0xff000000ff000000ull;
// A channel at full in a wide pixel (255 levels).
constexpr std::uint16_t wideOne = 255 * 256;

inline bool allOpaque(Bytes16 s) {
    std::uint64_t w[2];
    std::memcpy(w, &s, sizeof w);
    return (w[0] & w[1] & alphaBits) == alphaBits;
}

inline bool allClear(Bytes16 s) {
    std::uint64_t w[2];
    std::memcpy(w, &s, sizeof w);
    return ((w[0] | w[1]) & alphaBits) == 0;
}

// Four premultiplied pixels over four others, each channel s + d × (255 − s alpha) ÷ 255, rounded
// (x ÷ 255 as (x + 128 + (x + 128) ÷ 256) ÷ 256, exact for 0...65025).
inline Bytes16 over(Bytes16 s, Bytes16 d) {
    const Words16 sw = __builtin_convertvector(s, Words16);
    const Words16 alpha = __builtin_shufflevector(sw, sw, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    Words16 x = __builtin_convertvector(d, Words16) * (255 - alpha) + 128;
    x = sw + ((x + (x >> 8)) >> 8);
    x = x < 255 ? x : 255;
    return __builtin_convertvector(x, Bytes16);
}

void drawBytesPortable(const std::uint8_t* from, std::uint8_t* out, int n) {
    for (int i = 0; i < n; i += 4) {
        const int count = std::min(4, n - i);
        Bytes16 s = {};
        std::memcpy(&s, from + i * 4, static_cast<std::size_t>(count) * 4);
        if (count == 4 && allOpaque(s)) {
            std::memcpy(out + i * 4, &s, 16);
        } else if (!allClear(s)) {
            Bytes16 d = {};
            std::memcpy(&d, out + i * 4, static_cast<std::size_t>(count) * 4);
            d = over(s, d);
            std::memcpy(out + i * 4, &d, static_cast<std::size_t>(count) * 4);
        }
    }
}

void widenPortable(const std::uint8_t* __restrict from, std::uint16_t* __restrict into, int pixels) {
    for (int i = 0; i < pixels * 4; ++i) into[i] = static_cast<std::uint16_t>(from[i] << 8);
}

void blendRowsPortable(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, int wy,
                       std::uint16_t* __restrict into, int values) {
    const int wa = weightOne - wy;
    for (int i = 0; i < values; ++i) into[i] = static_cast<std::uint16_t>((a[i] * wa + b[i] * wy + 16) >> 5);
}

void blendColumnsPortable(const std::uint16_t* __restrict row, int first, const std::int32_t* __restrict columns,
                          const std::uint32_t* __restrict weights, std::uint16_t* __restrict into, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t* p = row + (columns[i] - first) * 4;
        const std::int32_t near = static_cast<std::int32_t>(weights[i] & 0xffff), far = static_cast<std::int32_t>(weights[i] >> 16);
        for (int c = 0; c < 4; ++c)
            into[i * 4 + c] = static_cast<std::uint16_t>((p[c] * near + p[c + 4] * far + 1024) >> 11);
    }
}

// One channel of one pixel over the output: s scaled, d kept by what s leaves.
inline std::uint8_t blendOver(std::uint32_t s, std::uint32_t d, std::uint32_t opacity, std::uint32_t keep) {
    const std::uint32_t v = ((s * opacity) >> 16) + (((d << 8) * keep) >> 16) + 128;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 65535) >> 8);
}

// 1 − alpha in 1/65535 steps, for an alpha of 0...65280.
inline std::uint32_t keepOf(std::uint32_t alpha) { return 65535 - alpha - (alpha >> 8); }

void drawWidePortable(const std::uint16_t* __restrict from, std::uint8_t* __restrict out, int n,
                      std::uint32_t opacity) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t* s = from + i * 4;
        std::uint8_t* d = out + i * 4;
        const std::uint32_t keep = keepOf((s[3] * opacity) >> 16);
        for (int c = 0; c < 4; ++c) d[c] = blendOver(s[c], d[c], opacity, keep);
    }
}

void drawScaledBytesPortable(const std::uint8_t* __restrict from, std::uint8_t* __restrict out, int n,
                             std::uint32_t opacity) {
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* s = from + i * 4;
        std::uint8_t* d = out + i * 4;
        const std::uint32_t keep = keepOf(((s[3] << 8) * opacity) >> 16);
        for (int c = 0; c < 4; ++c) d[c] = blendOver(s[c] << 8, d[c], opacity, keep);
    }
}

// ---- Vector forms (AVX2): the same arithmetic, several pixels at a time. ----

#define LUMIVANE_AVX2 __attribute__((target("avx2")))
#define LUMIVANE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// Within each 128-bit half: the two pixels' channels side by side (b0 b1 g0 g1 r0 r1 a0 a1), or each
// pixel's alpha in all four of its lanes.
LUMIVANE_AVX2_INLINE __m256i pairedChannels() {
    return _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12,
                            13, 6, 7, 14, 15);
}
LUMIVANE_AVX2_INLINE __m256i alphaLanes() {
    return _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14,
                            15, 14, 15, 14, 15);
}
// Two 256-bit results of _mm256_packus_* hold their quarters as 0 2 1 3: put them in order.
LUMIVANE_AVX2_INLINE __m256i inOrder(__m256i packed) { return _mm256_permute4x64_epi64(packed, 0xd8); }

LUMIVANE_AVX2 void widenVector(const std::uint8_t* from, std::uint16_t* into, int pixels) {
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + i * 4), _mm256_slli_epi16(v, 8));
    }
    widenPortable(from + i * 4, into + i * 4, pixels - i);
}

LUMIVANE_AVX2 void blendRowsVector(const std::uint8_t* a, const std::uint8_t* b, int wy, std::uint16_t* into,
                                   int values) {
    // (a·(4096 − wy) + b·wy + 16) >> 5 is a·128 + ((b − a)·wy + 16) >> 5, and the second term is what the
    // rounding high multiply gives for (b − a)·128 and wy·8 (wy < 4096: a tap's weight never reaches a whole
    // pixel).
    if (wy >= weightOne) {
        blendRowsPortable(a, b, wy, into, values);
        return;
    }
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(wy << 3));
    int i = 0;
    for (; i + 16 <= values; i += 16) {
        const __m256i va = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
        const __m256i vb = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const __m256i step = _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(vb, va), 7), weight);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + i), _mm256_add_epi16(_mm256_slli_epi16(va, 7), step));
    }
    blendRowsPortable(a + i, b + i, wy, into + i, values - i);
}

LUMIVANE_AVX2_INLINE __m256i twoPixels(const std::uint16_t* row, std::uint64_t offsets) {
    return _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (offsets >> 32))),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (offsets & 0xffffffffu))));
}

LUMIVANE_AVX2 void blendColumnsVector(const std::uint16_t* row, int first, const std::int32_t* columns,
                                      const std::uint32_t* weights, std::uint16_t* into, int n) {
    const __m256i pairs = pairedChannels(), half = _mm256_set1_epi32(1024);
    // Each of four pixels' weights in the four 32-bit lanes of its half of a register.
    const __m256i spreadFirst = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i spreadSecond = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    const __m128i firstColumn = _mm_set1_epi32(first);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Where the four pixels' left neighbours start in the row (in 16-bit values), two to a 64-bit word.
        const __m128i at = _mm_slli_epi32(
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i)), firstColumn), 2);
        const __m256i a = _mm256_shuffle_epi8(twoPixels(row, static_cast<std::uint64_t>(_mm_cvtsi128_si64(at))), pairs);
        const __m256i b = _mm256_shuffle_epi8(twoPixels(row, static_cast<std::uint64_t>(_mm_extract_epi64(at, 1))), pairs);
        const __m256i w = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
        const __m256i ma = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(a, _mm256_permutevar8x32_epi32(w, spreadFirst)), half), 11);
        const __m256i mb = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(b, _mm256_permutevar8x32_epi32(w, spreadSecond)), half), 11);
        // Quarters: pixel i, i + 2, i + 1, i + 3.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + i * 4), inOrder(_mm256_packus_epi32(ma, mb)));
    }
    blendColumnsPortable(row, first, columns + i, weights + i, into + i * 4, n - i);
}

// Four wide pixels (s, already scaled by the opacity) over four output pixels (d, as 16-bit lanes).
LUMIVANE_AVX2_INLINE __m256i overWide(__m256i s, __m256i d) {
    const __m256i alpha = _mm256_shuffle_epi8(s, alphaLanes());
    const __m256i keep = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(-1), alpha), _mm256_srli_epi16(alpha, 8));
    const __m256i kept = _mm256_mulhi_epu16(_mm256_slli_epi16(d, 8), keep);
    const __m256i sum = _mm256_adds_epu16(_mm256_adds_epu16(s, kept), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(sum, 8);
}

LUMIVANE_AVX2_INLINE __m256i scaled(__m256i s, std::uint32_t opacity) {
    if (opacity >= 65536) return s;
    return _mm256_mulhi_epu16(s, _mm256_set1_epi16(static_cast<short>(opacity)));
}

// Eight wide pixels as bytes, rounded: what drawing them over anything gives when all are opaque.
LUMIVANE_AVX2_INLINE __m256i narrowed(__m256i s0, __m256i s1) {
    const __m256i half = _mm256_set1_epi16(128);
    return inOrder(_mm256_packus_epi16(_mm256_srli_epi16(_mm256_adds_epu16(s0, half), 8),
                                       _mm256_srli_epi16(_mm256_adds_epu16(s1, half), 8)));
}

LUMIVANE_AVX2 void drawWideVector(const std::uint16_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    // Alpha lanes at full (255 levels) in both registers, or not.
    const __m256i alphaOnly = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i fullAlpha = _mm256_and_si256(_mm256_set1_epi16(static_cast<short>(wideOne)), alphaOnly);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4 + 16));
        if (opacity >= 65536) {
            // Opaque pixels hide what is below: no need to read it.
            const __m256i alphas = _mm256_and_si256(_mm256_and_si256(w0, w1), alphaOnly);
            if (_mm256_testc_si256(alphas, fullAlpha)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), narrowed(w0, w1));
                continue;
            }
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i * 4));
        const __m256i s0 = scaled(w0, opacity);
        const __m256i s1 = scaled(w1, opacity);
        const __m256i lo = overWide(s0, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)));
        const __m256i hi = overWide(s1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), inOrder(_mm256_packus_epi16(lo, hi)));
    }
    drawWidePortable(from + i * 4, out + i * 4, n - i, opacity);
}

// Four pixels of bytes (as 16-bit lanes) over four others, exactly as over() does.
LUMIVANE_AVX2_INLINE __m256i overBytes(__m256i s, __m256i d) {
    const __m256i alpha = _mm256_shuffle_epi8(s, alphaLanes());
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), alpha)),
                                 _mm256_set1_epi16(128));
    x = _mm256_add_epi16(s, _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8));
    return _mm256_min_epu16(x, _mm256_set1_epi16(255));
}

LUMIVANE_AVX2 void drawBytesVector(const std::uint8_t* from, std::uint8_t* out, int n) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
        const __m256i a = _mm256_and_si256(s, alphas);
        if (_mm256_testz_si256(a, a)) continue;  // all clear
        __m256i* at = reinterpret_cast<__m256i*>(out + i * 4);
        if (_mm256_testc_si256(a, alphas)) {  // all opaque
            _mm256_storeu_si256(at, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i lo = overBytes(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(s)),
                                     _mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)));
        const __m256i hi = overBytes(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1)),
                                     _mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1)));
        _mm256_storeu_si256(at, inOrder(_mm256_packus_epi16(lo, hi)));
    }
    drawBytesPortable(from + i * 4, out + i * 4, n - i);
}

LUMIVANE_AVX2 void drawScaledBytesVector(const std::uint8_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i * 4));
        const __m256i s0 = scaled(_mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(s)), 8), opacity);
        const __m256i s1 = scaled(_mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1)), 8), opacity);
        const __m256i lo = overWide(s0, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)));
        const __m256i hi = overWide(s1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), inOrder(_mm256_packus_epi16(lo, hi)));
    }
    drawScaledBytesPortable(from + i * 4, out + i * 4, n - i, opacity);
}

// ---- AVX-512 forms: the same arithmetic as the AVX2 ones, twice as many pixels at a time. ----

#define LUMIVANE_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))
#define LUMIVANE_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), always_inline)) inline

LUMIVANE_AVX512_INLINE __m512i alphaLanesWide() { return _mm512_broadcast_i32x4(_mm256_castsi256_si128(alphaLanes())); }
// Two 512-bit results of _mm512_packus_* hold their pairs of pixels as 0 2 4 6 1 3 5 7: put them in order.
LUMIVANE_AVX512_INLINE __m512i inOrderWide(__m512i packed) {
    return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), packed);
}

LUMIVANE_AVX512 void blendRowsWide(const std::uint8_t* a, const std::uint8_t* b, int wy, std::uint16_t* into,
                                   int values) {
    if (wy >= weightOne) {
        blendRowsPortable(a, b, wy, into, values);
        return;
    }
    const __m512i weight = _mm512_set1_epi16(static_cast<short>(wy << 3));
    int i = 0;
    for (; i + 32 <= values; i += 32) {
        const __m512i va = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)));
        const __m512i vb = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        const __m512i step = _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(vb, va), 7), weight);
        _mm512_storeu_si512(into + i, _mm512_add_epi16(_mm512_slli_epi16(va, 7), step));
    }
    if (i < values) {
        const __mmask32 rest = ~0u >> (32 - (values - i));
        const __m512i va = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(rest, a + i));
        const __m512i vb = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(rest, b + i));
        const __m512i step = _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(vb, va), 7), weight);
        _mm512_mask_storeu_epi16(into + i, rest, _mm512_add_epi16(_mm512_slli_epi16(va, 7), step));
    }
}

// As overWide, eight pixels.
LUMIVANE_AVX512_INLINE __m512i overWideWide(__m512i s, __m512i d) {
    const __m512i alpha = _mm512_shuffle_epi8(s, alphaLanesWide());
    const __m512i keep = _mm512_sub_epi16(_mm512_sub_epi16(_mm512_set1_epi16(-1), alpha), _mm512_srli_epi16(alpha, 8));
    const __m512i kept = _mm512_mulhi_epu16(_mm512_slli_epi16(d, 8), keep);
    const __m512i sum = _mm512_adds_epu16(_mm512_adds_epu16(s, kept), _mm512_set1_epi16(128));
    return _mm512_srli_epi16(sum, 8);
}

LUMIVANE_AVX512_INLINE __m512i scaledWide(__m512i s, std::uint32_t opacity) {
    if (opacity >= 65536) return s;
    return _mm512_mulhi_epu16(s, _mm512_set1_epi16(static_cast<short>(opacity)));
}

// 1 − alpha (in 1/65535 steps) in every lane of each of the wide pixels s (as keepOf).
LUMIVANE_AVX512_INLINE __m512i keepOfWide(__m512i s) {
    const __m512i alpha = _mm512_shuffle_epi8(s, alphaLanesWide());
    return _mm512_sub_epi16(_mm512_sub_epi16(_mm512_set1_epi16(-1), alpha), _mm512_srli_epi16(alpha, 8));
}

// Wide pixels s (already scaled by the opacity) over output pixels given as 256 × their bytes, keeping
// keep ÷ 65535 of them, rounded to bytes in 16-bit lanes (as blendOver).
LUMIVANE_AVX512_INLINE __m512i overKept(__m512i s, __m512i below, __m512i keep) {
    const __m512i kept = _mm512_mulhi_epu16(below, keep);
    return _mm512_srli_epi16(_mm512_adds_epu16(_mm512_adds_epu16(s, kept), _mm512_set1_epi16(128)), 8);
}

LUMIVANE_AVX512 void blendColumnsWide(const std::uint16_t* row, int first, const ColumnTable& table, int from,
                                      std::uint16_t* into, int n) {
    // Eight output pixels at a time, from a group of the table: each one's two neighbours are picked whole
    // (a pixel is 64 bits) out of the sixteen source pixels from the group's leftmost. With b the
    // neighbour nearer the sampling point, o the other and w ≤ 2048 the other's weight,
    // (left × near + right × far + 1024) >> 11 is 2b + ((o − b) × w + 1024) >> 11, and the second term is
    // the rounding high multiply of b − o by −16w.
    const std::int32_t* columns = table.columns() + from;
    const std::uint32_t* weights = table.weights() + from;
    const int head = std::min(n, (8 - from % 8) % 8);
    blendColumnsVector(row, first, columns, weights, into, head);
    int i = head;
    const ColumnTable::Group* group = table.groups() + (from + head) / 8;
    // Each pixel's factor in the four lanes of its channels, picked within each 128-bit lane (pixels 2j and
    // 2j + 1) from all eight factors.
    const __m512i twoEach = _mm512_set_epi64(0x0f0e0f0e0f0e0f0ell, 0x0d0c0d0c0d0c0d0cll, 0x0b0a0b0a0b0a0b0all,
                                             0x0908090809080908ll, 0x0706070607060706ll, 0x0504050405040504ll,
                                             0x0302030203020302ll, 0x0100010001000100ll);
    for (; i + 8 <= n; i += 8, ++group) {
        if (group->leftmost == ColumnTable::Group::none) {
            blendColumnsVector(row, first, columns + i, weights + i, into + i * 4, 8);
            continue;
        }
        const std::uint16_t* window = row + static_cast<std::ptrdiff_t>(group->leftmost - first) * 4;
        const __m512i a = _mm512_loadu_si512(window), b = _mm512_loadu_si512(window + 32);
        // The permutes read only the low four bits of each place.
        const __m512i places = _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(group->places)));
        const __m512i nearer = _mm512_permutex2var_epi64(a, places, b);
        const __m512i other = _mm512_permutex2var_epi64(a, _mm512_srli_epi64(places, 4), b);
        const __m512i factors = _mm512_shuffle_epi8(
            _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(group->factors))), twoEach);
        const __m512i step = _mm512_mulhrs_epi16(_mm512_sub_epi16(nearer, other), factors);
        _mm512_storeu_si512(into + i * 4, _mm512_add_epi16(_mm512_add_epi16(nearer, nearer), step));
    }
    blendColumnsVector(row, first, columns + i, weights + i, into + i * 4, n - i);
}

// Sixteen wide pixels (w0, w1) scaled by the opacity over sixteen output pixels d.
LUMIVANE_AVX512_INLINE __m512i wideOver(__m512i w0, __m512i w1, __m512i d, std::uint32_t opacity) {
    const __m512i lo = overWideWide(scaledWide(w0, opacity), _mm512_cvtepu8_epi16(_mm512_castsi512_si256(d)));
    const __m512i hi = overWideWide(scaledWide(w1, opacity), _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(d, 1)));
    return inOrderWide(_mm512_packus_epi16(lo, hi));
}

LUMIVANE_AVX512 void drawWideWide(const std::uint16_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    constexpr __mmask32 alphaWords = 0x88888888u;
    const __m512i fullAlpha = _mm512_set1_epi16(static_cast<short>(wideOne));
    const __m512i half = _mm512_set1_epi16(128);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i w0 = _mm512_loadu_si512(from + i * 4);
        const __m512i w1 = _mm512_loadu_si512(from + i * 4 + 32);
        const __m512i both = _mm512_and_si512(_mm512_and_si512(w0, w1), fullAlpha);
        if (opacity >= 65536 && !_mm512_mask_cmpneq_epu16_mask(alphaWords, both, fullAlpha)) {
            // Opaque pixels hide what is below: no need to read it.
            _mm512_storeu_si512(out + i * 4, inOrderWide(_mm512_packus_epi16(_mm512_srli_epi16(_mm512_adds_epu16(w0, half), 8),
                                                                              _mm512_srli_epi16(_mm512_adds_epu16(w1, half), 8))));
            continue;
        }
        _mm512_storeu_si512(out + i * 4, wideOver(w0, w1, _mm512_loadu_si512(out + i * 4), opacity));
    }
    if (i < n) {
        // The rest, through masks (clear pixels beyond it change nothing).
        const int values = (n - i) * 4;
        const __mmask64 rest = ~0ull >> (64 - values);
        const __mmask32 first = values >= 32 ? ~0u : ~0u >> (32 - values);
        const __mmask32 second = values > 32 ? ~0u >> (64 - values) : 0;
        const __m512i w0 = _mm512_maskz_loadu_epi16(first, from + i * 4);
        const __m512i w1 = _mm512_maskz_loadu_epi16(second, from + i * 4 + 32);
        _mm512_mask_storeu_epi8(out + i * 4, rest, wideOver(w0, w1, _mm512_maskz_loadu_epi8(rest, out + i * 4), opacity));
    }
}

// Sixteen pixels of bytes s scaled by the opacity over sixteen output pixels d, as drawScaledBytes does.
// They are widened within each 128-bit lane (bytes 0–7 and 8–15 apart), so that narrowing them again
// within the lanes puts every pixel back in its place. Where all sixteen are opaque, what they leave of
// the output is the same for each: keepBelowOpaque.
LUMIVANE_AVX512_INLINE __m512i scaledBytesOver(__m512i s, __m512i d, std::uint32_t opacity, __m512i keepBelowOpaque) {
    constexpr __mmask64 alphaBytes = 0x8888888888888888ull;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i s0 = scaledWide(_mm512_unpacklo_epi8(zero, s), opacity);
    const __m512i s1 = scaledWide(_mm512_unpackhi_epi8(zero, s), opacity);
    __m512i keep0 = keepBelowOpaque, keep1 = keepBelowOpaque;
    if (_mm512_mask_cmpneq_epu8_mask(alphaBytes, s, _mm512_set1_epi8(static_cast<char>(255)))) {
        keep0 = keepOfWide(s0);
        keep1 = keepOfWide(s1);
    }
    return _mm512_packus_epi16(overKept(s0, _mm512_unpacklo_epi8(zero, d), keep0),
                               overKept(s1, _mm512_unpackhi_epi8(zero, d), keep1));
}

LUMIVANE_AVX512 void drawScaledBytesWide(const std::uint8_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    const __m512i keepBelowOpaque = _mm512_set1_epi16(
        static_cast<short>(keepOf(((255u << 8) * std::min<std::uint32_t>(opacity, 65536)) >> 16)));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i s = _mm512_loadu_si512(from + i * 4);
        const __m512i d = _mm512_loadu_si512(out + i * 4);
        _mm512_storeu_si512(out + i * 4, scaledBytesOver(s, d, opacity, keepBelowOpaque));
    }
    if (i < n) {
        // The rest, through masks (clear pixels beyond it change nothing).
        const __mmask64 rest = ~0ull >> (64 - (n - i) * 4);
        const __m512i s = _mm512_maskz_loadu_epi8(rest, from + i * 4);
        const __m512i d = _mm512_maskz_loadu_epi8(rest, out + i * 4);
        _mm512_mask_storeu_epi8(out + i * 4, rest, scaledBytesOver(s, d, opacity, keepBelowOpaque));
    }
}

}  // namespace

void widen(const std::uint8_t* from, std::uint16_t* into, int pixels) {
    vector() ? widenVector(from, into, pixels) : widenPortable(from, into, pixels);
}

void blendRows(const std::uint8_t* a, const std::uint8_t* b, int wy, std::uint16_t* into, int pixels) {
    if (KernelChoice::wide())
        blendRowsWide(a, b, wy, into, pixels * 4);
    else
        vector() ? blendRowsVector(a, b, wy, into, pixels * 4) : blendRowsPortable(a, b, wy, into, pixels * 4);
}

ColumnTable::ColumnTable(std::vector<std::int32_t> columns, std::vector<std::uint32_t> weights)
    : columns_(std::move(columns)), weights_(std::move(weights)) {
    const std::size_t n = std::min(columns_.size(), weights_.size());
    columns_.resize(n);
    weights_.resize(n);
    groups_.resize(n / 8);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const std::int32_t* c = &columns_[g * 8];
        const std::int32_t leftmost = *std::min_element(c, c + 8);
        Group& group = groups_[g];
        bool fits = true;
        for (int k = 0; k < 8; ++k) {
            const std::int64_t place = static_cast<std::int64_t>(c[k]) - leftmost;
            fits = fits && place + 1 < 16;
            const std::uint32_t pair = weights_[g * 8 + static_cast<std::size_t>(k)];
            const int far = static_cast<int>(pair >> 16), near = static_cast<int>(pair & 0xffff);
            const bool rightNearer = far > weightOne / 2;
            const std::int64_t base = place + (rightNearer ? 1 : 0), other = place + (rightNearer ? 0 : 1);
            group.places[k] = static_cast<std::uint8_t>((base & 15) | (other & 15) << 4);
            group.factors[k] = static_cast<std::int16_t>(-16 * (rightNearer ? near : far));
        }
        if (fits) group.leftmost = leftmost;
    }
}

void blendColumns(const std::uint16_t* row, int first, const ColumnTable& table, int from, std::uint16_t* into, int n) {
    const std::int32_t* columns = table.columns() + from;
    const std::uint32_t* weights = table.weights() + from;
    if (KernelChoice::wide())
        blendColumnsWide(row, first, table, from, into, n);
    else
        vector() ? blendColumnsVector(row, first, columns, weights, into, n)
                 : blendColumnsPortable(row, first, columns, weights, into, n);
}

void drawWide(const std::uint16_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    if (!vector()) {
        drawWidePortable(from, out, n, opacity);
        return;
    }
    const bool wide = KernelChoice::wide();
    const auto draw = [&](const std::uint16_t* pixels, std::uint8_t* onto, int count) {
        wide ? drawWideWide(pixels, onto, count, opacity) : drawWideVector(pixels, onto, count, opacity);
    };
    // The last pixels of a span, fewer than a vector step, are drawn as a whole step on copies made up
    // with the last pixel (and what lies under it): each pixel comes out of itself and what it covers only.
    const int step = wide ? 16 : 8;
    const int whole = n / step * step;
    if (whole > 0) draw(from, out, whole);
    if (whole >= n) return;
    alignas(64) std::uint64_t tailFrom[16];  // a wide pixel each
    alignas(64) std::uint32_t tailOut[16];   // a pixel each
    const int rest = n - whole;
    std::memcpy(tailFrom, from + static_cast<std::ptrdiff_t>(whole) * 4, static_cast<std::size_t>(rest) * 8);
    std::memcpy(tailOut, out + static_cast<std::ptrdiff_t>(whole) * 4, static_cast<std::size_t>(rest) * 4);
    std::fill(tailFrom + rest, tailFrom + step, tailFrom[rest - 1]);
    std::fill(tailOut + rest, tailOut + step, tailOut[rest - 1]);
    draw(reinterpret_cast<const std::uint16_t*>(tailFrom), reinterpret_cast<std::uint8_t*>(tailOut), step);
    std::memcpy(out + static_cast<std::ptrdiff_t>(whole) * 4, tailOut, static_cast<std::size_t>(rest) * 4);
}

void drawBytes(const std::uint8_t* from, std::uint8_t* out, int n) {
    vector() ? drawBytesVector(from, out, n) : drawBytesPortable(from, out, n);
}

void drawScaledBytes(const std::uint8_t* from, std::uint8_t* out, int n, std::uint32_t opacity) {
    if (KernelChoice::wide())
        drawScaledBytesWide(from, out, n, opacity);
    else
        vector() ? drawScaledBytesVector(from, out, n, opacity) : drawScaledBytesPortable(from, out, n, opacity);
}

void fill(std::uint8_t* __restrict out, int n, std::uint32_t pixel) {
    for (int i = 0; i < n; ++i) std::memcpy(out + i * 4, &pixel, 4);
}

}  // namespace lumivane::RowKernels
