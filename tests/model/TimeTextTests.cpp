/*
 * Pins down how times and gains are written as text and how typed times are read back. Formatting
 * rounds to the smallest unit shown before splitting into fields, so carries reach the minutes and
 * hours. Timecodes count frames at the real rate but split them by a whole number of frames per
 * second, and parsing reverses the same two steps, which is what lets fractional rates round-trip.
 */
#include "model/TimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lumivane {
namespace {

// Gains use the Unicode minus sign, whereas the short durations below expect an ASCII hyphen.
const std::string minus = "\u2212";
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The match is exact and case-sensitive; an empty, unknown or absent setting falls back to
// timecode.
TEST(TimeText, StyleFromSettingDefaultsToTimecode) {
    EXPECT_EQ(timeStyleFromSetting("simple"), TimeStyle::simple);
    EXPECT_EQ(timeStyleFromSetting("timecode"), TimeStyle::timecode);
    EXPECT_EQ(timeStyleFromSetting("Simple"), TimeStyle::timecode);
    EXPECT_EQ(timeStyleFromSetting(""), TimeStyle::timecode);
    EXPECT_EQ(timeStyleFromSetting(std::nullopt), TimeStyle::timecode);
}

TEST(TimeText, FormatsSimpleTimesDurationsAndGains) {
    struct Case {
        double value;
        const char* simple;
        const char* duration;
    };
    // The two columns round separately: 3599.5 stays 59:59.50 in hundredths but becomes 1:00:00 in
    // whole seconds. Infinity is capped at the largest count of each column's own unit, so the
    // hundredths column shows a hundredth of the time in the other.
    const Case cases[] = {
        {75.456, "1:15.46", "1:15"},
        {59.999, "1:00.00", "1:00"},          // hundredths round up into the next minute
        {59.5, "0:59.50", "1:00"},            // whole seconds round half away from zero
        {0.4, "0:00.40", "0:00"},
        {0.005, "0:00.01", "0:00"},
        {3599.4, "59:59.40", "59:59"},
        {3599.5, "59:59.50", "1:00:00"},
        {3599.996, "1:00:00.00", "1:00:00"},  // an hour is reached after rounding
        {3723.5, "1:02:03.50", "1:02:04"},
        {360000, "100:00:00.00", "100:00:00"},
        {-3, "0:00.00", "0:00"},
        {nan, "0:00.00", "0:00"},
        {inf, "25620477880152:09:18.07", "2562047788015215:30:07"},  // the largest 64-bit count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatTimeSimple(c.value), c.simple);
        EXPECT_EQ(formatDuration(c.value), c.duration);
    }

    // The sign follows the rounded value, so -0.04 shows as an unsigned zero. The infinity cutoff
    // looks at the value before rounding: -59.49 is still written as 59.5, while -59.5 itself is
    // not.
    const std::pair<double, std::string> gains[] = {
        {3, "+3.0 dB"},         {-6.04, minus + "6.0 dB"},      {-0.04, "0.0 dB"},
        {0.04, "0.0 dB"},       {0.05, "+0.1 dB"},              {-0.05, minus + "0.1 dB"},
        {-59.49, minus + "59.5 dB"}, {-59.5, minus + "\u221E dB"}, {-200, minus + "\u221E dB"},
        {12.25, "+12.3 dB"},
    };
    for (const auto& [dB, text] : gains)
        EXPECT_EQ(formatGain(dB), text) << dB;
}

TEST(TimeText, ShortDurationsSwitchFromTenthsToSecondsToMinutes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The form is chosen before rounding, which is why 9.96 keeps its tenth as 10.0s and 59.6
    // gives 60s instead of 1:00.
    const std::pair<double, std::string> cases[] = {
        {3.14, "3.1s"}, {0, "0.0s"},   {-2.5, "-2.5s"}, {9.96, "10.0s"}, {10, "10s"},
        {12.5, "13s"},  {59.6, "60s"}, {60, "1:00"},    {3725, "1:02:05"}, {nan, "0:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatShortDuration(seconds), text) << seconds;
}

TEST(TimeText, FormatsTimecodeAtWholeAndFractionalRates) {
    struct Case {
        double seconds;
        double fps;
        const char* text;
    };
    // 60 s at 29.97 are 1798.2 frames, rounded to 1798; split at 30 per second that is 59 s and 28
    // frames. At 23.976 they are 1439 frames, or 59 s and 23 frames at 24 per second.
    const Case cases[] = {
        {3723.5, 30, "01:02:03:15"},
        {1.5, 25, "00:00:01:13"},  // 37.5 frames round to 38
        {60, 29.97, "00:00:59:28"},
        {59.9, 30, "00:00:59:27"},
        {3599.99, 30, "01:00:00:00"},
        {360000, 30, "100:00:00:00"},
        {10, 0.3, "00:00:03:00"},  // F is at least 1
        {60, 23.976, "00:00:59:23"},
        {-1, 30, "00:00:00:00"},
        {10, nan, "00:00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimecode(c.seconds, c.fps), c.text) << c.seconds << " at " << c.fps;
}

TEST(TimeText, ParsesTypedTimes) {
    struct Case {
        std::string text;
        double fps;
        TimeStyle style;
        std::optional<double> seconds;
    };
    const auto simple = TimeStyle::simple;
    const auto timecode = TimeStyle::timecode;
    // In timecode style a bare run of digits is split into pairs from the right, so 12345 is 1 min
    // 23 s 45 frames and 90 is 90 frames, 3 s at 30. Empty fields are dropped, and a field may
    // exceed its usual range: 1:75:00 is 60 + 75 seconds. Only spaces and tabs are trimmed, so a
    // leading newline is refused.
    const Case cases[] = {
        // The simple style reads hours, minutes and seconds with no rounding to frames.
        {"90", 30, simple, 90},
        {" 1:30\t", 30, simple, 90},
        {"1:02:03.5", 30, simple, 3723.5},
        {"1:2:3", 30, simple, 3723},
        {"0:00.013", 30, simple, 0.013},
        {"1:30.25", 30, simple, 90.25},
        // Text beyond the simple form is read as a timecode even in the simple style.
        {"1:123", 30, simple, 1 + 123 / 30.0},
        {"1:02:03:04", 30, simple, 3723 + 4 / 30.0},
        {"1.", 30, simple, 1 / 30.0},
        {".5", 30, simple, 5 / 30.0},
        {"1:2.", 30, simple, 1 + 2 / 30.0},
        {"1.5:30", 30, simple, 65 + 1.0},
        {"1 :30", 30, simple, std::nullopt},
        {"\n90", 30, simple, std::nullopt},
        // The timecode style.
        {"1:02:03:04", 30, timecode, 3723 + 4 / 30.0},
        {"90", 30, timecode, 3},
        {"1234", 30, timecode, 12 + 34 / 30.0},
        {"12345", 30, timecode, 60 + 23 + 45 / 30.0},
        {"12345678", 30, timecode, 12 * 3600 + 34 * 60 + 56 + 78 / 30.0},
        {"123456789", 30, timecode, std::nullopt},
        {"1:2:3:4:5", 30, timecode, std::nullopt},
        {"1;02", 30, timecode, 1 + 2 / 30.0},
        {"1.02", 30, timecode, 1 + 2 / 30.0},
        {"1::02", 30, timecode, 1 + 2 / 30.0},
        {"+1:+02", 30, timecode, 1 + 2 / 30.0},
        {"1:-02", 30, timecode, std::nullopt},
        {"-5", 30, timecode, std::nullopt},
        {"1:75:00", 30, timecode, 135},
        {"ab", 30, timecode, std::nullopt},
        {"1:0a", 30, timecode, std::nullopt},
        {"", 30, timecode, std::nullopt},
        {" \t ", 30, simple, std::nullopt},
        {":", 30, timecode, std::nullopt},
        {"\u0661\u0662", 30, timecode, std::nullopt},  // only ASCII digits count
        {"1:00:00:00", 29.97, timecode, 108000 / 29.97},
        {"25", 0.3, timecode, 25 / 0.3},
        // Totals that do not fit a 64-bit frame count are refused, not wrapped.
        {"99999999999999999999", 30, timecode, std::nullopt},
        {"2562047788015215:30:08:00", 1, timecode, std::nullopt},
        {"2562047788015215:30:07:00", 1, timecode, 9223372036854775807.0},
        {"1:00", 0, timecode, std::nullopt},  // no finite time at a rate of 0
        {std::string(400, '9'), 30, simple, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const auto parsed = parseTime(c.text, c.fps, c.style);
        // A mismatch has to end the test here, because the comparison below dereferences the
        // parsed value.
        ASSERT_EQ(parsed.has_value(), c.seconds.has_value());
        if (c.seconds) {
            EXPECT_DOUBLE_EQ(*parsed, *c.seconds);
        }
    }
}

TEST(TimeText, TimecodeRoundTripsAtFractionalRates) {
    for (double fps : {23.976, 29.97, 59.94, 25.0}) {
        // The frame fields stay below 24, the smallest whole rate in use, so no text carries into
        // the next second. At 29.97 the first one is 108000 frames, about 3603.6 s, and must come
        // back as exactly one hour.
        for (const char* text : {"01:00:00:00", "00:10:00:01", "00:00:59:22"}) {
            const auto seconds = parseTime(text, fps, TimeStyle::timecode);
            ASSERT_TRUE(seconds);
            EXPECT_EQ(formatTimecode(*seconds, fps), text) << fps;
        }
    }
}

}  // namespace
}  // namespace lumivane
