#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Enums.h"

namespace lumivane {

// How times, lengths and levels are shown to the person and read back from what they type. Every view
// that shows a time uses these, so a time looks alike everywhere. Pure functions of their arguments; the
// "timeStyle" preference is read by the caller and handed in.
//
// Roundings are to the nearest whole number, halves away from zero. A time that is negative or not a
// number shows as zero; one too large for a 64-bit count of its units shows as that largest count.

// The style a stored "timeStyle" value stands for: "simple" is the simple style, anything else (or
// nothing) the timecode style.
TimeStyle timeStyleFromSetting(const std::optional<std::string>& stored);

// "m:ss.hh" under an hour, "h:mm:ss.hh" from an hour on, in hundredths rounded first (75.456 → "1:15.46").
std::string formatTimeSimple(double seconds);

// "hh:mm:ss:ff". Frames are counted at the exact rate and split into seconds at the rate rounded (at
// least 1), so at 29.97 fps the timecode runs behind the clock. Hours are not wrapped and may take more
// than two digits.
std::string formatTimecode(double seconds, double fps);

// "m:ss" under an hour, "h:mm:ss" from an hour on, in whole seconds.
std::string formatDuration(double seconds);

// A short length: "3.1s" under 10 s (negative lengths too), whole seconds "13s" under a minute, and
// formatDuration from a minute on and for a length that is not a number.
std::string formatShortDuration(double seconds);

// "+3.0 dB", "−6.0 dB" (U+2212 minus), "0.0 dB" for a level that rounds to zero, "−∞ dB" at or below −59.5.
std::string formatGain(double dB);

// A typed time in seconds, or nothing when the text is not a time (callers then keep their old value).
// In the simple style, text like "1:02:03.5" is read as hours, minutes and seconds; anything else (and
// everything in the timecode style) is read as a timecode "h:m:s:f" (":", ";" or "." between up to four
// whole numbers) or as a run of up to eight digits cut in pairs from the right ("1234" = 12 s 34 f).
// Only ASCII digits count. A total that does not fit a 64-bit frame count, or a result that is not a
// finite time, is refused.
std::optional<double> parseTime(std::string_view text, double fps, TimeStyle style);

}  // namespace lumivane
