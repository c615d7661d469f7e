#pragma once

#include <cmath>
#include <cstdint>
#include <numeric>

namespace lumivane::av {

// The timescale of the composition: times handed between the timeline build and the composition are
// whole 1/60000ths of a second.
inline constexpr std::int32_t compositionTimescale = 60000;

// v × num ÷ den, rounded half away from zero, without overflow in between. den is not 0.
inline std::int64_t mulDivRounded(std::int64_t v, std::int64_t num, std::int64_t den) {
    const __int128 n = static_cast<__int128>(v) * num;
    __int128 q = n / den;
    const __int128 r = n % den;
    if ((r < 0 ? -r : r) * 2 >= (den < 0 ? -den : den)) q += ((n < 0) != (den < 0)) ? -1 : 1;
    return static_cast<std::int64_t>(q);
}

// An exact time: value ÷ timescale seconds. Comparisons are exact across timescales; sums and
// differences are taken on a timescale both share. Any thread (a plain value).
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = compositionTimescale;

    // Seconds × timescale, rounded half away from zero.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale = compositionTimescale) {
        return MediaTime{static_cast<std::int64_t>(std::llround(seconds * timescale)), timescale};
    }
    double seconds() const { return static_cast<double>(value) / timescale; }
    // The same time in whole units of another timescale, rounded half away from zero.
    std::int64_t valueIn(std::int32_t scale) const {
        if (scale == timescale) return value;
        return mulDivRounded(value, scale, timescale);
    }

    friend bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
    friend auto operator<=>(const MediaTime& a, const MediaTime& b) { return compare(a, b) <=> 0; }
    friend MediaTime operator+(const MediaTime& a, const MediaTime& b) { return combine(a, b, 1); }
    friend MediaTime operator-(const MediaTime& a, const MediaTime& b) { return combine(a, b, -1); }

private:
    static int compare(const MediaTime& a, const MediaTime& b) {
        const __int128 x = static_cast<__int128>(a.value) * b.timescale;
        const __int128 y = static_cast<__int128>(b.value) * a.timescale;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    static MediaTime combine(const MediaTime& a, const MediaTime& b, int sign) {
        if (a.timescale == b.timescale) return {a.value + sign * b.value, a.timescale};
        const std::int64_t common = std::lcm<std::int64_t>(a.timescale, b.timescale);
        return {a.value * (common / a.timescale) + sign * b.value * (common / b.timescale),
                static_cast<std::int32_t>(common)};
    }
};

struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
    MediaTime end() const { return start + duration; }
    friend bool operator==(const MediaTimeRange&, const MediaTimeRange&) = default;
};

}  // namespace lumivane::av
