#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// Numbers written as text (labels, readouts, replies, reports), always with a full stop as the decimal
// mark: printf-style formatting follows the process's numeric locale, which a person's language settings
// may change ("1,50" under German). These never look at the locale.

// As "%.*f" in the C locale: `decimals` digits after the point (0 to 17), rounded to nearest.
std::string fixedText(double value, int decimals);
// As fixedText, less the zeros that end its decimals, and the point when none are left; "0" for "-0"
// ("1.5", "6", "0.125" with 3 decimals).
std::string trimmedFixedText(double value, int decimals);
// As "%g" in the C locale: six significant digits, trailing zeros dropped ("29.97", "25", "1e+06").
std::string shortestText(double value);
// The whole text read as a decimal number with a full stop as its point ("1.5", "200", "-3", "2e3"); none
// when anything else is in it (",", spaces, a second point) or it is empty.
std::optional<double> numberFromText(std::string_view text);

}  // namespace lumivane
