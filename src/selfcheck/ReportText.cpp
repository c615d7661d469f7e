/*
 * Turns values into report text. The float and double overloads share one template, which takes
 * the shortest round-trip digits apart and lays them out itself, so that the choice between plain
 * and exponent form follows the two limits below. The fixed and general forms go through the
 * model's number text instead, and the list and field builders join finished pieces.
 */
#include "selfcheck/ReportText.h"
#include "model/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumivane::ReportText {

namespace {

// From 2^53 up not every whole number is a double, so such values read better with an exponent.
constexpr double largestPlain = 9007199254740992.0;
// The limit itself is still plain: the double 0.0001 reads "0.0001", while 0.00009 reads "9e-05".
constexpr double smallestPlain = 0.0001;

// The shortest round-trip digits of a float or a double, laid out as of() describes.
template <class Real>
std::string shortestOf(Real value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Zero has to leave here, since it lies below smallestPlain and would get an exponent. signbit
    // finds the minus of -0.0, which the comparison with 0 does not show.
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest round-trip digits, taken apart into the digit string and the decimal exponent.
    char buffer[64];
    // The sign is kept out of the digits and put back below. The buffer has ample room: a double's
    // shortest form needs at most 17 digits, a point and a short exponent.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string text = value < 0 ? "-" : "";
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude < smallestPlain || magnitude >= largestPlain) {
        text += digits[0];
        if (digits.size() > 1) text += "." + digits.substr(1);
        std::string power = std::to_string(std::abs(exponent));
        if (power.size() < 2) power.insert(0, "0");
        return text + "e" + (exponent < 0 ? "-" : "+") + power;
    }
    // Three layouts follow. 0.0016 has digits "16" and point -2, so two zeros go in front; 1500
    // has "15" and point 4, so two zeros and ".0" go behind; 12.5 has "125" and point 2, so the
    // digits are split after "12".
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) return text + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    const auto whole = static_cast<std::size_t>(point);
    if (whole >= digits.size()) return text + digits + std::string(whole - digits.size(), '0') + ".0";
    return text + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

std::string of(double value) { return shortestOf(value); }

// Kept apart from the double overload because widening first would change the digits: 0.1f would
// read "0.10000000149011612".
std::string of(float value) { return shortestOf(value); }

std::string of(bool value) { return value ? "true" : "false"; }

std::string of(std::string_view text) { return std::string(text); }

std::string of(const std::string& text) { return text; }

// Without this overload a string literal would pick of(bool), as a pointer converts to bool ahead
// of any string class. Null reads as empty text.
std::string of(const char* text) { return text ? std::string(text) : std::string(); }

std::string fixed(double value, int decimals) { return fixedText(value, decimals); }

std::string general(double value) { return shortestText(value); }

std::string quoted(const std::vector<std::string>& texts, bool apostrophes) {
    std::string text = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) text += ", ";
        text += '"';
        for (const char c : texts[i]) {
            if (c == '"' || c == '\\' || (apostrophes && c == '\'')) text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "]";
}

std::string checks(const std::vector<std::pair<std::string, bool>>& results) {
    std::string text;
    for (const auto& [name, passed] : results) {
        // Every field adds at least its "=", so text that is not empty means a field came before.
        if (!text.empty()) text += ' ';
        text += name + "=" + of(passed);
    }
    return text;
}

}  // namespace lumivane::ReportText
