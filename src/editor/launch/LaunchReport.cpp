/*
 * Turns values into report text and writes text to standard error without buffering. reportText
 * formats through formatInC, which switches the thread's locale around the call; shortestDecimal
 * and decimalList need no switch, as std::to_chars ignores the locale. Building and writing are
 * separate steps, so a caller can send the text elsewhere.
 */
#include "editor/launch/LaunchReport.h"

#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace lumivane {

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Formats in the "C" locale for the duration of the call, on this thread only.
std::string formatInC(const char* format, va_list arguments) {
    // If the locale could not be made, the null argument leaves the current one in force.
    const locale_t previous = uselocale(cLocale());
    // vsnprintf uses up its argument list, so the measuring pass works on a copy and the writing
    // pass on the original.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        // One more character for the terminating null, cut off again below: "abc" is sized 4, then
        // 3.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        text.resize(static_cast<std::size_t>(length));
    }
    uselocale(previous);
    return text;
}

}  // namespace

std::string reportText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatInC(format, arguments);
    va_end(arguments);
    return text;
}

std::string shortestDecimal(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";  // "n": inf and nan stay as they are
    return text;
}

std::string decimalList(const std::vector<double>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += shortestDecimal(values[i]);
    }
    return text + "]";
}

void writeToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        // An interrupted write is repeated; any other failure, or a write of nothing, drops the
        // rest so the loop can't spin forever.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace lumivane
