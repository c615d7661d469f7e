#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivane::ReportText {

// How values read in the report lines of the self-test, the format check and the benchmarks.
// Any thread.

// The shortest decimal text that reads back as the same double, always with a fraction ("2.0", "4.5",
// "0.16"). Magnitudes below 0.0001, and from 2^53 up (where whole numbers stop being exact), are
// written with an exponent that has a sign and at least two digits: "1e-05", "1.5e-07", "1e+16".
// Not-a-number reads "nan", infinities "inf" and "-inf".
std::string of(double value);
// The same for a 32-bit float: the shortest text that reads back as the same float ("0.1", "0.0", "1e-05").
std::string of(float value);
std::string of(bool value);  // "true" or "false"
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string of(T value) {
    return std::to_string(value);
}
// Text is written as it is, without quotes.
std::string of(std::string_view text);
std::string of(const std::string& text);
std::string of(const char* text);

// Lists in square brackets, elements separated by ", "; lists of lists nest the same way:
// "[[0.0, 1.0], [1.0, 2.0]]". An empty list is "[]".
template <class T>
std::string of(const std::vector<T>& list);
template <class T, std::size_t N>
std::string of(const std::array<T, N>& list);

// A result line's verdict: "OK" when the group passed, else "FAIL".
inline std::string verdict(bool passed) { return passed ? "OK" : "FAIL"; }

// A fixed number of decimals, as printf's "%.*f" writes them in the C locale ("1.62").
std::string fixed(double value, int decimals);
// Six significant digits with trailing zeros dropped, as printf's "%g" writes them in the C locale
// ("1.5", "6", "0.0001", "1e-05"). Neither reads the process's numeric locale.
std::string general(double value);

// Texts as a list of quoted texts: ["A0 D3 B6", "B0"]. Inside the quotes a backslash goes before every
// double quote and backslash, and before every apostrophe when `apostrophes` is set. An empty list is "[]".
std::string quoted(const std::vector<std::string>& texts, bool apostrophes = false);

// Named checks as fields: "name=true other=false", in the order given.
std::string checks(const std::vector<std::pair<std::string, bool>>& results);

template <class Range>
std::string listOf(const Range& range) {
    std::string text = "[";
    bool first = true;
    for (const auto& element : range) {
        if (!first) text += ", ";
        first = false;
        text += of(element);
    }
    return text + "]";
}

template <class T>
std::string of(const std::vector<T>& list) {
    return listOf(list);
}

template <class T, std::size_t N>
std::string of(const std::array<T, N>& list) {
    return listOf(list);
}

}  // namespace lumivane::ReportText
