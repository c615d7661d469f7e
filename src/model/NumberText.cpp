/*
 * Converts between doubles and text through std::to_chars and std::from_chars, which ignore the
 * locale. The trimmed form is cut down from the fixed one.
 */
#include "model/NumberText.h"

#include <algorithm>
#include <charconv>

namespace lumivane {

namespace {

// Keeps the longest text at 328 characters: a sign, 309 digits, the point and 17 decimals.
constexpr int kMostDecimals = 17;

std::string written(char* first, std::to_chars_result result) {
    return result.ec == std::errc() ? std::string(first, result.ptr) : std::string();
}

}  // namespace

std::string fixedText(double value, int decimals) {
    // Room for the 309 digits of the largest double before the point, and the decimals after it.
    char text[400];
    const int places = std::clamp(decimals, 0, kMostDecimals);
    return written(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places));
}

std::string trimmedFixedText(double value, int decimals) {
    std::string text = fixedText(value, decimals);
    // Without a point the closing zeros belong to the whole number: "200" must not become "2".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value can round to nothing: -0.001 with 2 decimals gives "-0.00", trimmed
    // to "-0".
    return text == "-0" ? "0" : text;
}

std::string shortestText(double value) {
    char text[64];
    return written(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6));
}

std::optional<double> numberFromText(std::string_view text) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use: "1,50" reads as 1 with the end at the
    // comma, so the end must be checked too.
    if (text.empty() || error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace lumivane
