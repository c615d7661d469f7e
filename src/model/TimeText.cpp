#include "model/TimeText.h"
#include "model/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace lumivane {

namespace {

using Count = std::int64_t;
constexpr Count kMaxCount = std::numeric_limits<Count>::max();

// x rounded to a whole count, halves away from zero: 0 for a negative value or one that is not a number,
// the largest count for one beyond it.
Count roundedCount(double x) {
    if (!(x > 0))
        return 0;
    if (x >= 9223372036854775808.0)  // 2^63
        return kMaxCount;
    return std::llround(x);
}

// Frames counted per second of timecode: the rate rounded, at least 1.
Count timecodeBase(double fps) { return std::max<Count>(roundedCount(fps), 1); }

template <class... Args>
std::string formatted(const char* format, Args... args) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// value × factor + add for non-negative numbers, or nothing when it does not fit.
std::optional<Count> scaledSum(Count value, Count factor, Count add) {
    if (add > kMaxCount)
        return std::nullopt;
    if (value != 0 && factor > (kMaxCount - add) / value)
        return std::nullopt;
    return value * factor + add;
}

// A run of ASCII digits, optionally after one "+", as a whole number; nothing otherwise or when too large.
std::optional<Count> wholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (!isDigit(c))
            return std::nullopt;
    Count value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Whether the text is the simple style's time: ^\d+(:\d{1,2}){0,2}(\.\d+)?$ over ASCII digits.
bool isSimpleTime(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&](std::size_t most) {
        const std::size_t from = i;
        while (i < text.size() && isDigit(text[i]) && i - from < most)
            ++i;
        return i - from;
    };
    if (digits(std::string_view::npos) == 0)
        return false;
    for (int groups = 0; groups < 2 && i < text.size() && text[i] == ':'; ++groups) {
        ++i;
        if (digits(2) == 0)
            return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits(std::string_view::npos) == 0)
            return false;
    }
    return i == text.size();
}

// Hours, minutes and seconds folded from left to right, with no rounding to frames.
double readSimpleTime(std::string_view text) {
    double value = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        const std::string_view part = text.substr(from, colon == std::string_view::npos ? colon : colon - from);
        double number = 0;
        if (std::from_chars(part.data(), part.data() + part.size(), number).ec == std::errc::result_out_of_range) {
            // Too many digits for a Double: infinite when the whole part is not zero, else too small to count.
            const bool wholePartIsZero = part.find_first_not_of('0') >= part.find('.');
            number = wholePartIsZero ? 0 : std::numeric_limits<double>::infinity();
        }
        value = value * 60 + number;
        if (colon == std::string_view::npos)
            return value;
        from = colon + 1;
    }
}

// The numbers of a timecode, left to right, or nothing when the text is not one.
std::optional<std::vector<Count>> timecodeNumbers(std::string_view text) {
    std::vector<Count> numbers;
    if (text.find_first_of(":;.") != std::string_view::npos) {
        std::size_t from = 0;
        while (from <= text.size()) {
            std::size_t end = text.find_first_of(":;.", from);
            if (end == std::string_view::npos)
                end = text.size();
            if (end > from) {
                const auto number = wholeNumber(text.substr(from, end - from));
                if (!number || numbers.size() == 4)
                    return std::nullopt;
                numbers.push_back(*number);
            }
            from = end + 1;
        }
        if (numbers.empty())
            return std::nullopt;
        return numbers;
    }
    if (text.empty() || text.size() >= 9)
        return std::nullopt;
    for (char c : text)
        if (!isDigit(c))
            return std::nullopt;
    // Pairs from the right; the leftmost group may have one digit.
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t from = end >= 2 ? end - 2 : 0;
        numbers.insert(numbers.begin(), *wholeNumber(text.substr(from, end - from)));
        end = from;
    }
    return numbers;
}

std::optional<double> finiteTime(double seconds) {
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

}  // namespace

TimeStyle timeStyleFromSetting(const std::optional<std::string>& stored) {
    return stored && *stored == rawValue(TimeStyle::simple) ? TimeStyle::simple : TimeStyle::timecode;
}

std::string formatTimeSimple(double seconds) {
    const Count h = roundedCount(std::max(seconds, 0.0) * 100);
    if (h < 360000)
        return formatted("%" PRId64 ":%02" PRId64 ".%02" PRId64, h / 6000, (h / 100) % 60, h % 100);
    return formatted("%" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64, h / 360000, (h / 6000) % 60,
                     (h / 100) % 60, h % 100);
}

std::string formatTimecode(double seconds, double fps) {
    const Count base = timecodeBase(fps);
    const Count n = roundedCount(std::max(seconds, 0.0) * fps);
    const Count s = n / base;
    return formatted("%02" PRId64 ":%02" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, (s / 60) % 60, s % 60,
                     n % base);
}

std::string formatDuration(double seconds) {
    const Count s = roundedCount(std::max(seconds, 0.0));
    if (s < 3600)
        return formatted("%" PRId64 ":%02" PRId64, s / 60, s % 60);
    return formatted("%" PRId64 ":%02" PRId64 ":%02" PRId64, s / 3600, (s / 60) % 60, s % 60);
}

std::string formatShortDuration(double seconds) {
    if (std::isnan(seconds) || seconds >= 60) return formatDuration(seconds);
    if (seconds < 10) return fixedText(seconds, 1) + "s";
    return formatted("%" PRId64 "s", roundedCount(seconds));
}

std::string formatGain(double dB) {
    static const std::string minus = "\u2212";
    if (dB <= -59.5)
        return minus + "\u221E dB";
    const double x = std::round(dB * 10) / 10;
    const std::string sign = x > 0 ? "+" : x < 0 ? minus : "";
    return sign + fixedText(std::fabs(x), 1) + " dB";
}

std::optional<double> parseTime(std::string_view text, double fps, TimeStyle style) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);

    if (style == TimeStyle::simple && isSimpleTime(text))
        return finiteTime(readSimpleTime(text));

    const auto numbers = timecodeNumbers(text);
    if (!numbers)
        return std::nullopt;
    Count part[4] = {0, 0, 0, 0};  // hours, minutes, seconds, frames
    std::copy(numbers->begin(), numbers->end(), part + 4 - numbers->size());
    auto total = scaledSum(part[0], 60, part[1]);
    if (total)
        total = scaledSum(*total, 60, part[2]);
    if (total)
        total = scaledSum(*total, timecodeBase(fps), part[3]);
    if (!total)
        return std::nullopt;
    return finiteTime(static_cast<double>(*total) / fps);
}

}  // namespace lumivane
