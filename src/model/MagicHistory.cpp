#include "model/MagicHistoryAdd.h"

#include <cstdint>
#include <utility>

namespace lumivane::MagicHistory {

namespace {

// White space and line breaks as Unicode counts them.
bool isBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at byte i and its length; a byte that starts no valid sequence is itself.
std::pair<char32_t, std::size_t> codePointAt(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (cont & 0x3F);
    }
    return {c, n};
}

std::string_view trimmed(std::string_view text) {
    std::size_t from = 0;
    while (from < text.size()) {
        const auto [c, n] = codePointAt(text, from);
        if (!isBlank(c)) break;
        from += n;
    }
    // The end: walk forward remembering where the last non-blank character ended.
    std::size_t end = from;
    for (std::size_t i = from; i < text.size();) {
        const auto [c, n] = codePointAt(text, i);
        i += n;
        if (!isBlank(c)) end = i;
    }
    return text.substr(from, end - from);
}

}  // namespace

std::optional<std::vector<Entry>> add(std::string_view text, MagicAgentTab tab, const std::vector<Entry>& history, Date now) {
    const std::string_view words = trimmed(text);
    if (words.empty()) return std::nullopt;
    std::vector<Entry> out;
    out.reserve(capacity);
    out.push_back(Entry{std::string(words), std::string(rawValue(tab)), now});
    for (const Entry& e : history) {
        if (out.size() == capacity) break;
        if (e.text != words) out.push_back(e);
    }
    return out;
}

}  // namespace lumivane::MagicHistory
