/*
 * Finds switches in the stored command line and reads the elements after them. The lookups by word
 * rest on indexOf, so the first exact match decides; number passes the next element to parseNumber
 * and path passes its index to pathAt. A missing or unreadable value comes back as nullopt, just
 * as a missing switch does.
 */
#include "editor/launch/LaunchArguments.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace lumivane {

namespace {

// The "C" locale, made once: the reading must not follow the person's decimal separator.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::optional<std::size_t> LaunchArguments::indexOf(std::string_view word) const {
    const auto found = std::find(arguments_.begin(), arguments_.end(), word);
    if (found == arguments_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - arguments_.begin());
}

bool LaunchArguments::has(std::string_view word) const { return indexOf(word).has_value(); }

std::optional<std::string> LaunchArguments::value(std::string_view word) const {
    const auto index = indexOf(word);
    // The next element is taken whatever it is: in "--seek --play" the value is "--play", which
    // number() then turns into none.
    if (!index || *index + 1 >= arguments_.size()) return std::nullopt;
    return arguments_[*index + 1];
}

std::optional<double> LaunchArguments::number(std::string_view word) const {
    const auto text = value(word);
    return text ? parseNumber(*text) : std::nullopt;
}

std::optional<std::filesystem::path> LaunchArguments::path(std::string_view word) const {
    const auto index = indexOf(word);
    return index ? pathAt(*index + 1) : std::nullopt;
}

std::optional<std::filesystem::path> LaunchArguments::pathAt(std::size_t index) const {
    if (index >= arguments_.size()) return std::nullopt;
    const std::string& text = arguments_[index];
    std::error_code ignored;
    // This overload reports failure through an empty path instead of throwing; the text is then
    // used as given. Whether the file exists is not checked.
    const std::filesystem::path absolute = std::filesystem::absolute(text, ignored);
    return absolute.empty() ? std::filesystem::path(text) : absolute;
}

std::optional<double> LaunchArguments::parseNumber(const std::string& text) {
    // strtod skips leading blanks itself; here they make the element unparsable.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const locale_t locale = cLocale();
    // Without the locale no number is read at all, rather than one that follows the current
    // locale.
    if (locale == static_cast<locale_t>(nullptr)) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, locale);
    // For "12.5" end stands at the end of the text; for "2s" it stops one character early.
    // Overflow is not refused: "1e999" reads as infinity.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace lumivane
